#pragma once

#include "Abi.h"
#include "Outcome.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace zantrel::api {

// The chain's JSON-RPC interface. Calls block; make them from worker threads.
class ChainClient {
public:
    virtual ~ChainClient() = default;

    // One call of `method`; its "result", or the failure: 502 when the node is unreachable, answers
    // badly or reports an error (a revert carries its reason), 504 on a time-out.
    virtual Outcome<nlohmann::json> Request(const std::string& method, nlohmann::json params) = 0;

    // Several calls in one round trip; one outcome per call in the given order, or one failure for all
    // when the batch itself failed.
    virtual Outcome<std::vector<Outcome<nlohmann::json>>> Batch(
        const std::vector<std::pair<std::string, nlohmann::json>>& calls) = 0;
};

// The client over HTTP (libcurl). `abort` (may be null, must outlive the client) ends calls early.
class HttpChainClient final : public ChainClient {
public:
    HttpChainClient(std::string url, unsigned timeoutMs, const std::atomic<bool>* abort)
        : Url(std::move(url)), TimeoutMs(timeoutMs), Abort(abort) {}

    Outcome<nlohmann::json> Request(const std::string& method, nlohmann::json params) override;
    Outcome<std::vector<Outcome<nlohmann::json>>> Batch(
        const std::vector<std::pair<std::string, nlohmann::json>>& calls) override;

private:
    Outcome<nlohmann::json> Post(const nlohmann::json& body);
    std::string Url;
    unsigned TimeoutMs;
    const std::atomic<bool>* Abort;
};

// The result or error member of one JSON-RPC answer object, as an outcome.
Outcome<nlohmann::json> ReadRpcAnswer(const nlohmann::json& answer);

// eth_call of `data` on `to` at the latest block; the returned bytes, or the failure.
Outcome<Bytes> EthCall(ChainClient& chain, const Address& to, const Bytes& data);

// A hex quantity ("0x1a") of a JSON-RPC result as an exact decimal text.
Outcome<std::string> QuantityToDecimal(const nlohmann::json& value);

} // namespace zantrel::api
