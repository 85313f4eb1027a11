/*
 * Sends JSON-RPC calls to a node over HTTP and turns each answer into a result or a failure with a
 * readable message. Request and Batch wrap their calls with CallObject and send them through Post,
 * which deals with transport and JSON parsing; ReadRpcAnswer then judges each answer object.
 * EthCall and QuantityToDecimal sit on top and convert results to bytes and decimal text. Failures
 * are passed upward unchanged, so the message made at the lowest level is the one the caller sees.
 */
#include "ChainClient.h"

#include "HttpFetch.h"

namespace zantrel::api {
namespace {

// The chain's answers are small; this only stops a runaway node from filling memory.
constexpr std::size_t MaxRpcAnswerBytes = 64 * 1024 * 1024;

nlohmann::json CallObject(int id, const std::string& method, nlohmann::json params)
{
    return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}

} // namespace

// The error member is looked at before the result, and an error of null counts as absent. A result
// of null is still a success, so callers must check the type of what they get.
Outcome<nlohmann::json> ReadRpcAnswer(const nlohmann::json& answer)
{
    if (!answer.is_object()) {
        return Upstream("the chain answered something other than a JSON-RPC object");
    }
    if (const auto error = answer.find("error"); error != answer.end() && !error->is_null()) {
        // The default for a missing message is a null value, which is not a string, so such an
        // error is shown as its whole JSON text.
        const std::string message = error->is_object() && error->value("message", nlohmann::json()).is_string()
                                        ? (*error)["message"].get<std::string>()
                                        : error->dump();
        const auto data = error->is_object() ? error->find("data") : error->end();
        if (error->is_object() && data != error->end() && data->is_string()) {
            // Data that parses as hex marks the error as a revert whatever its message says. For
            // "0x" the decoded reason is empty and the node's message takes its place; data that
            // is not hex falls through to the test of the message.
            if (const auto bytes = FromHex(data->get<std::string>())) {
                const std::string reason = DecodeRevertReason(*bytes);
                return Upstream("call reverted: " + (reason.empty() ? message : reason));
            }
        }
        if (message.find("revert") != std::string::npos) {
            return Upstream("call reverted: " + message);
        }
        return Upstream("the chain reported an error: " + message);
    }
    const auto result = answer.find("result");
    if (result == answer.end()) {
        return Upstream("the chain's answer has neither result nor error");
    }
    return *result;
}

// The HTTP status is not judged here: a JSON body is handed on even with an error status, so an
// error object inside it can still be read. The status appears in the message when the body is no
// JSON.
Outcome<nlohmann::json> HttpChainClient::Post(const nlohmann::json& body)
{
    FetchRequest request;
    request.Url = Url;
    request.JsonBody = body.dump();
    request.TimeoutMs = TimeoutMs;
    request.MaxBytes = MaxRpcAnswerBytes;
    request.Abort = Abort;
    const FetchResult fetched = Fetch(request);
    switch (fetched.Outcome) {
    case FetchResult::Kind::Ok: break;
    case FetchResult::Kind::Timeout: return TimedOut("the chain did not answer: " + fetched.Error);
    // Besides failed connections, this takes in refused, oversized and aborted transfers; a
    // time-out alone gets its own kind of failure.
    default: return Upstream("the chain is unreachable: " + fetched.Error);
    }
    // With exceptions turned off, malformed text yields a discarded value, which must be tested
    // before use.
    auto answer = nlohmann::json::parse(fetched.Body, nullptr, false);
    if (answer.is_discarded()) {
        return Upstream("the chain answered HTTP " + std::to_string(fetched.Status) + " without JSON");
    }
    return answer;
}

Outcome<nlohmann::json> HttpChainClient::Request(const std::string& method, nlohmann::json params)
{
    auto answer = Post(CallObject(1, method, std::move(params)));
    if (!answer) {
        return answer.GetFailure();
    }
    return ReadRpcAnswer(*answer);
}

Outcome<std::vector<Outcome<nlohmann::json>>> HttpChainClient::Batch(
    const std::vector<std::pair<std::string, nlohmann::json>>& calls)
{
    nlohmann::json body = nlohmann::json::array();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        // The id is the call's position in the list, which is what leads its answer back to the
        // right slot below.
        body.push_back(CallObject(static_cast<int>(i), calls[i].first, calls[i].second));
    }
    auto answer = Post(body);
    if (!answer) {
        return answer.GetFailure();
    }
    if (!answer->is_array()) {
        auto single = ReadRpcAnswer(*answer); // a node may answer a whole batch with one error
        if (!single) {
            return single.GetFailure();
        }
        return Upstream("the chain answered a batch with something other than a list");
    }
    // Answers of a batch may come in any order; match them by id.
    std::vector<Outcome<nlohmann::json>> results(calls.size(), Upstream("the chain left a call of the batch unanswered"));
    for (const auto& item : *answer) {
        const auto id = item.is_object() ? item.find("id") : item.end();
        // Text and negative ids fail the unsigned test, and the bound keeps the index inside
        // results. Items that fail are skipped, leaving their slots with the "unanswered" failure;
        // if an id is repeated, the later answer wins.
        if (item.is_object() && id != item.end() && id->is_number_unsigned() && id->get<std::size_t>() < calls.size()) {
            results[id->get<std::size_t>()] = ReadRpcAnswer(item);
        }
    }
    return results;
}

Outcome<Bytes> EthCall(ChainClient& chain, const Address& to, const Bytes& data)
{
    // The nested braces make a two-element list: an object with "to" and "data", then the block
    // tag "latest".
    auto result = chain.Request("eth_call", nlohmann::json::array({{{"to", to.Text}, {"data", ToHex(data)}}, "latest"}));
    if (!result) {
        return result.GetFailure();
    }
    // An answer of "0x" succeeds with no bytes; it is the later read through AbiReader that finds
    // them too few.
    const auto bytes = result->is_string() ? FromHex(result->get<std::string>()) : std::nullopt;
    if (!bytes) {
        return Upstream("the chain answered eth_call with something other than hex data");
    }
    return *bytes;
}

Outcome<std::string> QuantityToDecimal(const nlohmann::json& value)
{
    if (!value.is_string()) {
        return Upstream("the chain answered a number in an unexpected form");
    }
    std::string hex = value.get<std::string>();
    // Allows 1 to 64 digits after a lower-case "0x". The upper limit also keeps 64 - digits.size()
    // below from wrapping.
    if (hex.size() < 3 || hex.size() > 66 || hex.rfind("0x", 0) != 0) {
        return Upstream("the chain answered a malformed quantity \"" + hex + "\"");
    }
    // Pad to one 32-byte word and read it as such.
    std::string digits = hex.substr(2);
    // Padding lets odd digit counts through, which FromHex alone would refuse: "0x1a" gets 62
    // zeros in front and reads as 26.
    const auto bytes = FromHex("0x" + std::string(64 - digits.size(), '0') + digits);
    if (!bytes) {
        return Upstream("the chain answered a malformed quantity \"" + hex + "\"");
    }
    return UInt256::FromBigEndian(bytes->data()).ToDecimal();
}

} // namespace zantrel::api
