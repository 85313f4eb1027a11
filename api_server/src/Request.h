#pragma once

#include "Outcome.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zantrel::api {

// The nine members of the game's request record, in the order the game writes them.
enum class Field { walletAddress, contractAddress, tokenId, contractMethodName, trueOrFalse, fillerArgument,
    pythonServerAddress, operationType, requestVerb };
inline constexpr std::size_t FieldCount = 9;

const char* FieldName(Field field);

struct ApiRequest {
    std::array<std::string, FieldCount> Fields;
    std::string& operator[](Field field) { return Fields[static_cast<std::size_t>(field)]; }
    const std::string& operator[](Field field) const { return Fields[static_cast<std::size_t>(field)]; }
};

// What arrived over HTTP, as far as reading the request goes.
struct HttpInput {
    std::string Verb;              // upper case
    std::string Target;            // the path as sent, unescaped
    std::string HeaderMethodName;  // the "contractMethodName" header, "" when absent
    std::string Body;
};

// The record members a method reads from the path, in path order; null for an unknown method.
using ParameterLookup = std::function<const std::vector<Field>*(std::string_view methodName)>;

// Reads the request: the members from the JSON body when it has one; otherwise the method from the
// first path segment that names a method (else the header, else the first segment) and the
// following segments as that method's parameters, in order. The header "contractMethodName" stands
// in for an empty method member. Fails (400) on a body that is not a JSON object of string members,
// or on path segments that do not match the method's parameters. The method may still be unknown.
Outcome<ApiRequest> ParseRequest(const HttpInput& input, const ParameterLookup& parametersOf);

} // namespace zantrel::api
