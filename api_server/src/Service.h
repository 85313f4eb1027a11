#pragma once

#include "Answer.h"
#include "ChainClient.h"
#include "LruCache.h"
#include "Methods.h"
#include "Request.h"
#include "Settings.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zantrel::api {

// Turns requests into answers. Thread-safe: one service serves all connections.
class ApiService {
public:
    // `chain` may be null for the JSON-RPC client over HTTP that the settings name.
    explicit ApiService(const Settings& settings, std::unique_ptr<ChainClient> chain = nullptr);

    // A request read and checked without blocking: either its answer (Done), or the blocking Job
    // that makes it, to run on a worker thread. MethodName is for the log.
    struct Prepared {
        std::optional<HttpOutput> Done;
        std::function<HttpOutput()> Job;
        std::string MethodName;
    };
    Prepared Prepare(const HttpInput& input);

    // Makes calls in flight, and every later one, end at once (the server is stopping).
    void Abort() { Aborting = true; }

private:
    std::optional<Failure> CheckChainId();

    Settings Config;
    std::atomic<bool> Aborting{false};
    std::unique_ptr<ChainClient> Chain;
    LruCache Descriptions;
    MethodContext Context;
    std::atomic<bool> ChainIdVerified{false};
};

} // namespace zantrel::api
