/*
 * Gives the API server tests an HTTP client and a server that runs on a thread of the test
 * process. SendAsPlugin turns a record into verb, path, body and headers and hands them to Send,
 * which does its transfers on one curl handle and fills a Reply. InProcessServer creates the
 * server, runs it on its own thread and stops it before joining.
 */
#include "TestClient.h"

#include "DevChain.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>

namespace zantrel::api::test {
namespace {

// Curl may call this several times for one body, and it aborts the transfer if the returned count
// differs from the bytes it offered.
size_t Collect(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

} // namespace

Client::Client() : Handle(curl_easy_init()) {}
Client::~Client() { curl_easy_cleanup(static_cast<CURL*>(Handle)); }

Reply Client::Send(const std::string& verb, const std::string& url, const std::string& body, const std::vector<std::string>& headers)
{
    CURL* curl = static_cast<CURL*>(Handle);
    // Clears the options of the previous call, such as the no-body mode of HEAD, but keeps open
    // connections, so the next transfer can reuse one.
    curl_easy_reset(curl);
    Reply reply;
    // A header name with nothing after the colon makes curl leave that header out, so it does not
    // wait for a "100 Continue" before sending a larger body.
    curl_slist* list = curl_slist_append(nullptr, "Expect:");
    for (const auto& header : headers) list = curl_slist_append(list, header.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.Body);
    if (verb == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (verb == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, verb.c_str());
        // Curl does not copy the body; it stays valid because the transfer ends within this call.
        // The explicit size lets the body contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    if (curl_easy_perform(curl) == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.Status);
        // The string belongs to the curl handle, so it is copied. It stays null when the answer
        // had no content type.
        char* type = nullptr;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
        reply.ContentType = type ? type : "";
        curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &reply.NewConnections);
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(list);
    return reply;
}

Reply Client::SendAsPlugin(const std::string& serverAddress, PluginRecord record)
{
    record.pythonServerAddress = serverAddress;
    std::string verb = record.requestVerb;
    for (char& c : verb) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (verb.empty()) verb = "GET";
    // With a semicolon curl sends the header without a value, whereas a bare colon would drop it.
    return Send(verb, serverAddress + PluginPath(record), PluginBody(record),
        {"User-Agent: X-UnrealEngine-Agent", "Content-Type: application/json",
            record.contractMethodName.empty() ? "contractMethodName;" : "contractMethodName: " + record.contractMethodName});
}

InProcessServer::InProcessServer(const Settings& settings)
{
    std::string error;
    Server = HttpServer::Create(settings, error);
    if (!Server) {
        ADD_FAILURE() << error;
        return;
    }
    // The raw pointer stays valid because the destructor joins this thread before Server is
    // released.
    Thread = std::thread([server = Server.get(), stopped = Stopped] {
        server->Run();
        *stopped = true;
    });
}

InProcessServer::~InProcessServer()
{
    if (Server) Server->Stop();
    if (Thread.joinable()) Thread.join();
}

bool InProcessServer::WaitUntilStopped()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!*Stopped && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return *Stopped;
}

Settings DevChainSettings()
{
    Settings settings;
    settings.ListenPort = 0;
    settings.RpcUrl = DevChain::RpcUrl();
    settings.IpfsGateway = DevChain::IpfsGateway();
    settings.AllowPrivateMetadata = true;
    settings.MetadataTimeoutMs = 1500;
    settings.RpcTimeoutMs = 5000;
    settings.ExpectedChainId = 43114;
    return settings;
}

} // namespace zantrel::api::test
