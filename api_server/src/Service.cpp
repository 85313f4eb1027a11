/*
 * Decides for each request whether it can be answered at once or needs blocking work. Prepare
 * checks the verb, parses the request, finds the method and tries its cached answer, filling Done
 * on each of these exits; otherwise it packs the chain work into Job. The job first makes sure the
 * chain has the expected id, then runs the method's handler. Jobs share the chain client, the
 * description cache and the two atomic flags.
 */
#include "Service.h"

namespace zantrel::api {
namespace {

bool IsServedVerb(const std::string& verb)
{
    for (const char* served : {"GET", "POST", "PUT", "PATCH", "HEAD", "DELETE"}) {
        if (verb == served) return true;
    }
    return false;
}

} // namespace

// The initializers rely on the declaration order in the class: Aborting must exist before the
// clients take its address, and Chain and Descriptions before Context refers to them.
ApiService::ApiService(const Settings& settings, std::unique_ptr<ChainClient> chain)
    : Config(settings),
      Chain(chain ? std::move(chain) : std::make_unique<HttpChainClient>(settings.RpcUrl, settings.RpcTimeoutMs, &Aborting)),
      Descriptions(settings.CacheEntries),
      Context{*Chain, Descriptions,
          MetadataSettings{settings.IpfsGateway, settings.MetadataTimeoutMs, settings.MetadataMaxBytes, settings.AllowPrivateMetadata, &Aborting},
          settings.RpcUrl, settings.TokensOfOwnerLimit}
{
}

// Asks the chain until one check succeeds, then remembers that. Failures are not remembered, so a
// node that was down or wrong is asked again by the next job. Jobs running side by side may each
// ask, which only repeats the call.
std::optional<Failure> ApiService::CheckChainId()
{
    if (!Config.ExpectedChainId || ChainIdVerified) {
        return std::nullopt;
    }
    auto answer = Chain->Request("eth_chainId", nlohmann::json::array());
    if (!answer) return answer.GetFailure();
    auto id = QuantityToDecimal(*answer);
    if (!id) return id.GetFailure();
    if (*id != std::to_string(*Config.ExpectedChainId)) {
        return Upstream("the chain has chain id " + *id + ", not the expected " +
                        std::to_string(*Config.ExpectedChainId));
    }
    ChainIdVerified = true;
    return std::nullopt;
}

ApiService::Prepared ApiService::Prepare(const HttpInput& input)
{
    Prepared prepared;
    ApiRequest fallback; // for error answers before the request could be read
    fallback[Field::contractMethodName] = input.HeaderMethodName;
    prepared.MethodName = input.HeaderMethodName;
    if (!IsServedVerb(input.Verb)) {
        prepared.Done = ErrorAnswer(fallback, BadRequest("the verb " + input.Verb + " is not served (GET, POST, PUT, PATCH, HEAD, DELETE are)"));
        return prepared;
    }
    auto parsed = ParseRequest(input, [](std::string_view name) -> const std::vector<Field>* {
        const MethodSpec* method = FindMethod(name);
        return method ? &method->Parameters : nullptr;
    });
    if (!parsed) {
        prepared.Done = ErrorAnswer(fallback, parsed.GetFailure());
        return prepared;
    }
    ApiRequest request = std::move(*parsed);
    // A reference into request, usable only until request is moved into the job below; MethodName
    // therefore gets its own copy.
    const std::string& name = request[Field::contractMethodName];
    prepared.MethodName = name;
    const MethodSpec* method = FindMethod(name);
    if (!method) {
        prepared.Done = ErrorAnswer(request, BadRequest(name.empty()
            ? "no method named: give contractMethodName in the body, the path or the header"
            : "unknown method \"" + name + "\""));
        return prepared;
    }
    if (std::string_view(method->Name) == TerminateMethod) {
        prepared.Done = HttpOutput{200, "text/plain", TerminatedBody, true};
        return prepared;
    }
    // Descriptions must carry "uri" for the game to read them; other answers keep the caller's tag.
    const std::string operationType = std::string_view(method->Kind) == UriOperationType || request[Field::operationType].empty()
                                          ? method->Kind
                                          : request[Field::operationType];
    if (method->Cached) {
        if (auto cached = method->Cached(request, Context)) {
            prepared.Done = Answer(request, *cached, operationType);
            return prepared;
        }
    }
    // The job owns its request and tag but only points at this service, so the service must
    // outlive every job it hands out.
    prepared.Job = [this, method, request = std::move(request), operationType]() -> HttpOutput {
        if (auto failure = CheckChainId()) return ErrorAnswer(request, *failure);
        auto data = method->Handler(request, Context);
        return data ? Answer(request, *data, operationType) : ErrorAnswer(request, data.GetFailure());
    };
    return prepared;
}

} // namespace zantrel::api
