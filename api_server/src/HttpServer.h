#pragma once

#include "Service.h"
#include "Settings.h"
#include "WorkerPool.h"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zantrel::api {

// The HTTP server: keep-alive connections served by coroutines on the I/O threads (each connection
// on one of them, in turn); blocking chain
// and metadata work runs on a pool of worker threads, so one slow request holds up no other.
class HttpServer {
public:
    // Binds the listen address of `settings`. Returns null and fills `error` when it cannot (for
    // instance when the port is in use). `chain` may be null (see ApiService).
    static std::unique_ptr<HttpServer> Create(const Settings& settings, std::string& error,
        std::unique_ptr<ChainClient> chain = nullptr);
    ~HttpServer();

    std::uint16_t Port() const { return BoundPort; }

    // Serves until Stop() or a terminate request; call once. Returns when the I/O threads are done.
    void Run();

    // Ends the server from any thread: calls in flight are cut short, Run() returns.
    void Stop();

private:
    HttpServer(const Settings& settings, std::unique_ptr<ChainClient> chain);

    boost::asio::awaitable<void> Listen();
    boost::asio::awaitable<void> Serve(boost::asio::ip::tcp::socket socket);
    boost::asio::awaitable<HttpOutput> RunOnWorker(std::function<HttpOutput()> job);

    Settings Config;
    ApiService Service;
    // One context per I/O thread: a connection lives on one thread and needs no locking.
    std::vector<std::unique_ptr<boost::asio::io_context>> Io;
    boost::asio::ip::tcp::acceptor Acceptor;
    WorkerPool Workers;
    std::uint16_t BoundPort = 0;
};

} // namespace zantrel::api
