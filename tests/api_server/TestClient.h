#pragma once

#include "HttpServer.h"
#include "PluginRequest.h"
#include "Settings.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zantrel::api::test {

struct Reply {
    long Status = 0;          // 0: no answer came
    std::string Body;
    std::string ContentType;
    long NewConnections = 0;  // connections the transfer had to open (0 when one was reused)
    nlohmann::json Json() const { return nlohmann::json::parse(Body, nullptr, false); }
};

// A blocking HTTP client over libcurl, one connection kept alive between calls.
class Client {
public:
    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // `verb` "GET" or "HEAD" sends no body; any other sends `body`.
    Reply Send(const std::string& verb, const std::string& url, const std::string& body = "",
        const std::vector<std::string>& headers = {});

    // The request exactly as the game sends it for `record` to `serverAddress`.
    Reply SendAsPlugin(const std::string& serverAddress, PluginRecord record);

private:
    void* Handle;
};

// The server run in this process on a free loopback port; stopped and joined on destruction.
class InProcessServer {
public:
    explicit InProcessServer(const Settings& settings);
    ~InProcessServer();

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(Server->Port()); }
    // Waits (bounded) for Run() to return; true when it did.
    bool WaitUntilStopped();

private:
    std::unique_ptr<HttpServer> Server;
    std::thread Thread;
    std::shared_ptr<std::atomic<bool>> Stopped = std::make_shared<std::atomic<bool>>(false);
};

// Settings for a server on the dev chain: port 0, loopback metadata allowed, short time-outs.
Settings DevChainSettings();

} // namespace zantrel::api::test
