/*
 * Accepts TCP connections and answers the HTTP requests on each of them one after another. Create
 * binds the port, Run starts Listen, and Listen hands each socket to one of the contexts in Io,
 * where Serve loops over its requests. Serve lets Service prepare a request, then writes the
 * finished answer or awaits RunOnWorker, which runs the job on Workers and resumes on the
 * connection's own thread. Stop aborts the service and halts the contexts, which lets Run return;
 * the destructor then joins the workers.
 */
#include "HttpServer.h"

#include "Log.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>
#include <vector>

namespace zantrel::api {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Besides limiting the parser, this value appears in the 413 message and sets how much
// RefuseAndClose drains.
constexpr std::size_t MaxRequestBody = 1024 * 1024;
constexpr std::size_t MaxRequestHeader = 64 * 1024;
// A kept-alive connection that says nothing for this long is closed.
constexpr auto IdleTimeout = std::chrono::seconds(60);
// Limits how long a client that does not read its answer can hold the connection.
constexpr auto WriteTimeout = std::chrono::seconds(30);

// Converts ASCII letters only, whatever the locale. Serve relies on it when it compares the verb
// with "HEAD".
std::string UpperCase(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Gives at least one context even for a count of 0, because the acceptor and Run use Io[0]
// unconditionally. The hint of 1 tells Asio that a single thread runs each context.
std::vector<std::unique_ptr<asio::io_context>> MakeContexts(unsigned count)
{
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    for (unsigned i = 0; i < std::max(1u, count); ++i) {
        contexts.push_back(std::make_unique<asio::io_context>(1));
    }
    return contexts;
}

// Borrows the body format of ErrorAnswer. The BadRequest kind is overwritten by `status`, which
// lets this carry codes that FailureKind lacks, such as 413 and 431.
HttpOutput PlainError(unsigned status, const std::string& message)
{
    HttpOutput output = ErrorAnswer(ApiRequest{}, Failure{FailureKind::BadRequest, message});
    output.Status = status;
    return output;
}

// Writes `output` and closes the connection. Closing with unread input would reset the connection
// before the client reads the answer, so what is still coming is drained first, within bounds.
asio::awaitable<void> RefuseAndClose(beast::tcp_stream& stream, HttpOutput output)
{
    // The request may not have been parsed, so its version is not used: 11 means HTTP/1.1.
    http::response<http::string_body> response{static_cast<http::status>(output.Status), 11};
    response.set(http::field::server, "VuzEraridodoziVurude");
    response.set(http::field::content_type, output.ContentType);
    response.keep_alive(false);
    response.body() = std::move(output.Body);
    response.prepare_payload();
    beast::error_code ec;
    stream.expires_after(WriteTimeout);
    co_await http::async_write(stream, response, asio::redirect_error(asio::use_awaitable, ec));
    LogRequest("-", "-", output.Status, 0);
    // Ends the sending side only: the client sees the end of the answer while its remaining bytes
    // can still be read.
    stream.socket().shutdown(tcp::socket::shutdown_send, ec);
    std::array<char, 16384> scratch;
    // Stops at end of stream, on an error, after 2 seconds without data, or once 4 MiB (4 * 1 MiB)
    // have been read. The timer restarts with each read.
    for (std::size_t drained = 0; !ec && drained < 4 * MaxRequestBody;) {
        stream.expires_after(std::chrono::seconds(2));
        drained += co_await stream.async_read_some(asio::buffer(scratch), asio::redirect_error(asio::use_awaitable, ec));
    }
}

} // namespace

// Acceptor is built on *Io[0], so Io has to stay declared before it in the class: members are
// initialised in declaration order.
HttpServer::HttpServer(const Settings& settings, std::unique_ptr<ChainClient> chain)
    : Config(settings), Service(settings, std::move(chain)), Io(MakeContexts(settings.IoThreads)), Acceptor(*Io[0]),
      Workers(settings.WorkerThreads)
{
}

// Workers are joined before any member is destroyed, because a finishing job still posts its
// result to a context in Io. Stop comes first so that calls in flight end early and the join is
// short.
HttpServer::~HttpServer()
{
    Stop();
    Workers.Join();
}

std::unique_ptr<HttpServer> HttpServer::Create(const Settings& settings, std::string& error, std::unique_ptr<ChainClient> chain)
{
    std::unique_ptr<HttpServer> server(new HttpServer(settings, std::move(chain)));
    beast::error_code ec;
    // make_address parses numeric addresses and resolves no names, so "localhost" is translated by
    // hand.
    std::string host = settings.ListenHost == "localhost" ? "127.0.0.1" : settings.ListenHost;
    const auto address = asio::ip::make_address(host, ec);
    if (ec) {
        error = "cannot listen on " + settings.ListenHost + ": not an IP address";
        return nullptr;
    }
    const tcp::endpoint endpoint(address, settings.ListenPort);
    auto& acceptor = server->Acceptor;
    // IPv6 text needs brackets to keep the port apart: "::1" with port 8080 reads "[::1]:8080".
    const std::string where = (address.is_v6() ? "[" + host + "]" : host) + ":" + std::to_string(settings.ListenPort);
    if (acceptor.open(endpoint.protocol(), ec); ec) {
        error = "cannot listen on " + where + ": " + ec.message();
        return nullptr;
    }
    // Has to be set before bind to have an effect. A failure here is not reported, since bind
    // overwrites `ec`.
    acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (acceptor.bind(endpoint, ec); ec) {
        error = "cannot listen on " + where + ": " + ec.message() +
                (ec == asio::error::address_in_use ? " (is another server already running there?)" : "");
        return nullptr;
    }
    if (acceptor.listen(asio::socket_base::max_listen_connections, ec); ec) {
        error = "cannot listen on " + where + ": " + ec.message();
        return nullptr;
    }
    // Read back from the socket because a configured port of 0 lets the system pick one.
    server->BoundPort = acceptor.local_endpoint().port();
    return server;
}

void HttpServer::Run()
{
    // Spawned before Io[0] runs: the pending accept is the work that keeps that context from
    // returning at once.
    asio::co_spawn(*Io[0], Listen(), asio::detached);
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keepRunning;
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread itself runs Io[0]. With 4 contexts, 3 threads are
    // created.
    for (std::size_t i = 1; i < Io.size(); ++i) {
        keepRunning.push_back(asio::make_work_guard(*Io[i])); // idle until the listener hands it a connection
        threads.emplace_back([context = Io[i].get()] { context->run(); });
    }
    Io[0]->run();
    for (auto& thread : threads) thread.join();
    // No I/O thread runs now: close the port so nobody connects to a server that will not answer.
    beast::error_code ignored;
    Acceptor.close(ignored);
}

// Service is aborted first so that blocking work can end. Stopping a context is allowed from any
// thread, and handlers still queued there do not run.
void HttpServer::Stop()
{
    Service.Abort();
    for (auto& context : Io) context->stop();
}

asio::awaitable<void> HttpServer::Listen()
{
    // Rotates over the contexts: with 3 of them, connections go to 0, 1, 2, 0 and so on. A failed
    // accept also advances the turn.
    for (std::size_t next = 0;; next = (next + 1) % Io.size()) {
        beast::error_code ec;
        // The accept itself runs on Io[0], but the new socket is bound to *Io[next], which fixes
        // the thread that will serve it.
        tcp::socket socket = co_await Acceptor.async_accept(*Io[next], asio::redirect_error(asio::use_awaitable, ec));
        if (ec == asio::error::operation_aborted || !Acceptor.is_open()) {
            co_return;
        }
        if (ec) {
            continue; // e.g. out of descriptors for a moment: keep serving the others
        }
        // Turns off Nagle's algorithm so that small answers are not held back.
        socket.set_option(tcp::no_delay(true), ec);
        // Fetched in a statement of its own because the next call moves the socket, and the order
        // in which arguments are evaluated is unspecified.
        const auto executor = socket.get_executor();
        asio::co_spawn(executor, Serve(std::move(socket)), asio::detached);
    }
}

// Suspends the calling coroutine while `job` blocks a worker, then returns the job's output. The
// I/O thread serves its other connections in the meantime.
asio::awaitable<HttpOutput> HttpServer::RunOnWorker(std::function<HttpOutput()> job)
{
    auto initiate = [this](auto resume, std::function<HttpOutput()> job) {
        // The pool takes copyable jobs; the handler that resumes this coroutine is move-only.
        auto shared = std::make_shared<decltype(resume)>(std::move(resume));
        // Back on the connection's I/O thread, which must not run out of work meanwhile.
        auto home = asio::prefer(asio::get_associated_executor(*shared), asio::execution::outstanding_work.tracked);
        // A std::exception from the job is turned into a 500 answer, so the coroutine is still
        // resumed and the exception does not leave the worker's job.
        Workers.Post([job = std::move(job), shared = std::move(shared), home]() mutable {
            HttpOutput output;
            try {
                output = job();
            } catch (const std::exception& e) {
                output = PlainError(500, std::string("internal failure: ") + e.what());
            }
            // Posting to `home` instead of calling the handler here keeps the stream on its own
            // thread, which is why Serve needs no lock. The handler is invoked once, as an rvalue.
            asio::post(home, [shared = std::move(shared), output = std::move(output)]() mutable { std::move(*shared)(std::move(output)); });
        });
    };
    co_return co_await asio::async_initiate<decltype(asio::use_awaitable), void(HttpOutput)>(
        initiate, asio::use_awaitable, std::move(job));
}

asio::awaitable<void> HttpServer::Serve(tcp::socket socket)
{
    beast::tcp_stream stream(std::move(socket));
    // Lives outside the loop because a read may take in the start of the next request; those bytes
    // are kept for the next round.
    beast::flat_buffer buffer;
    for (;;) {
        // A parser handles a single message, so every request gets a fresh one with its limits set
        // again.
        http::request_parser<http::string_body> parser;
        parser.body_limit(MaxRequestBody);
        parser.header_limit(MaxRequestHeader);
        stream.expires_after(IdleTimeout);
        beast::error_code ec;
        co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
        // Taken after the read, so the logged time leaves out the wait for the client.
        const auto started = std::chrono::steady_clock::now();
        // Picks out HTTP parsing errors, which deserve an answer. A plain close (end_of_stream),
        // socket errors and time-outs fall through to the break below.
        if (ec && ec.category() == http::make_error_code(http::error::body_limit).category() && ec != http::error::end_of_stream) {
            // Not a request that can be read: say why, then close.
            // Each value in a statement of its own: g++ 12 miscompiles ?: in an expression that co_awaits.
            unsigned status = 400;
            std::string message = "malformed HTTP request: " + ec.message();
            if (ec == http::error::body_limit) {
                status = 413;
                message = "the request body is larger than " + std::to_string(MaxRequestBody) + " bytes";
            } else if (ec == http::error::header_limit) {
                status = 431;
                message = "the request head is larger than " + std::to_string(MaxRequestHeader) + " bytes";
            }
            HttpOutput refusal = PlainError(status, message);
            co_await RefuseAndClose(stream, std::move(refusal));
            co_return;
        }
        if (ec) {
            break; // closed by the peer, idle too long, or not HTTP
        }
        auto& request = parser.get();
        stream.expires_never(); // the work has time-outs of its own
        HttpInput input;
        input.Verb = UpperCase(std::string(request.method_string()));
        input.Target = std::string(request.target());
        if (const auto header = request.find("contractMethodName"); header != request.end()) {
            input.HeaderMethodName = std::string(header->value());
        }
        input.Body = std::move(request.body());

        ApiService::Prepared prepared;
        try {
            prepared = Service.Prepare(input);
        } catch (const std::exception& e) {
            prepared.Done = PlainError(500, std::string("internal failure: ") + e.what());
        }
        // Not a conditional expression: g++ 12 destroys a co_await inside ?: twice.
        HttpOutput output;
        // Done holds an answer that is ready now and is sent without leaving the I/O thread;
        // otherwise Job holds the work for a worker.
        if (prepared.Done) {
            output = std::move(*prepared.Done);
        } else {
            output = co_await RunOnWorker(std::move(prepared.Job));
        }

        http::response<http::string_body> response{static_cast<http::status>(output.Status), request.version()};
        response.set(http::field::server, "VuzEraridodoziVurude");
        response.set(http::field::content_type, output.ContentType);
        // Set after the version, since keep-alive is the default in HTTP/1.1 but has to be asked
        // for in 1.0.
        response.keep_alive(request.keep_alive() && !output.Terminate);
        // A HEAD answer states the length of the body it leaves out.
        if (input.Verb == "HEAD") {
            response.content_length(output.Body.size());
        } else {
            response.body() = std::move(output.Body);
            response.prepare_payload();
        }
        stream.expires_after(WriteTimeout);
        co_await http::async_write(stream, response, asio::redirect_error(asio::use_awaitable, ec));
        const double milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        LogRequest(input.Verb, prepared.MethodName, output.Status, milliseconds);
        // Stop comes after the write, because a halted context would never finish sending this
        // answer.
        if (output.Terminate) {
            stream.socket().shutdown(tcp::socket::shutdown_send, ec);
            stream.close();
            Stop();
            co_return;
        }
        // A failed write or an answer without keep-alive ends the connection; otherwise the next
        // request is read from the same stream.
        if (ec || !response.keep_alive()) {
            break;
        }
    }
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
}

} // namespace zantrel::api
