#pragma once

#include "ChainClient.h"
#include "LruCache.h"
#include "Outcome.h"
#include "Request.h"
#include "TokenUri.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zantrel::api {

// What a method needs to do its work; owned by the service, shared by all requests.
struct MethodContext {
    ChainClient& Chain;
    LruCache& Descriptions;
    MetadataSettings Metadata;
    std::string CacheScope;        // names the chain in cache keys
    unsigned TokensOfOwnerLimit = 1000;
};

// One served method. Handlers block (chain and metadata calls) and run on worker threads; Cached,
// when set, answers without blocking from what is already known, or gives nothing.
struct MethodSpec {
    const char* Name;
    std::vector<Field> Parameters;    // request members read, in path order
    const char* Kind;                 // the answer's operation type unless the request names one
    const char* Data;                 // what "data" holds, for the README and --help
    std::function<Outcome<std::string>(const ApiRequest&, MethodContext&)> Handler;
    std::function<std::optional<std::string>(const ApiRequest&, MethodContext&)> Cached;
};

// Operation type of token descriptions; the game reads "data" as a description only under it.
inline constexpr const char* UriOperationType = "uri";
// The method that ends the server, and the exact body of its answer.
inline constexpr const char* TerminateMethod = "terminate";
inline constexpr const char* TerminatedBody = "server terminated";

// All methods; names are matched with ASCII case ignored.
const std::vector<MethodSpec>& MethodTable();
const MethodSpec* FindMethod(std::string_view name);

} // namespace zantrel::api
