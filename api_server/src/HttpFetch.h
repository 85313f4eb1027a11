#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>

namespace zantrel::api {

// One outbound HTTP transfer, made with libcurl on the calling thread (it blocks: call it from a
// worker thread, never from a thread that serves connections).
struct FetchRequest {
    std::string Url;
    std::optional<std::string> JsonBody;   // POSTed as application/json when set; GET otherwise
    unsigned TimeoutMs = 10000;
    std::size_t MaxBytes = 1024 * 1024;
    bool RefusePrivateAddresses = false;   // checked on every address actually connected to, redirects included
    long MaxRedirects = 0;
    const std::atomic<bool>* Abort = nullptr; // the transfer ends early once this turns true
};

struct FetchResult {
    enum class Kind { Ok, Timeout, TooLarge, Refused, Failed, Aborted };
    Kind Outcome = Kind::Failed;
    long Status = 0;          // HTTP status of the last answer, when one came
    std::string Body;
    std::string Error;        // what went wrong, for messages; empty when Outcome is Ok
};

// Makes the transfer. Only http and https are allowed, proxies are not used, and the handle of the
// calling thread is reused so connections are kept alive between calls.
FetchResult Fetch(const FetchRequest& request);

// True for loopback, private, link-local, carrier-grade NAT, multicast, reserved and unspecified
// addresses, IPv4-mapped and NAT64 forms included. `address` is a numeric IPv4 or IPv6 text.
bool IsPrivateAddress(const std::string& address);

} // namespace zantrel::api
