/*
 * Turns one HTTP request into an ApiRequest, from a JSON body or from path segments. ParseRequest
 * splits the path first because both branches may look there for the method name; a non-blank body
 * then picks the branch, and path arguments count only without one. What methods exist is known
 * only through the parametersOf callback, and no state is kept between calls.
 */
#include "Request.h"

#include <nlohmann/json.hpp>

namespace zantrel::api {
namespace {

std::vector<std::string> PathSegments(const std::string& target)
{
    // The game appends members without escaping and skips empty ones, so empty segments only come
    // from a server address ending in "/"; they carry nothing.
    std::vector<std::string> segments;
    // "/a//b/" gives {"a", "b"}. A trailing slash leaves start equal to the size, which makes one
    // last round whose empty segment is dropped.
    std::size_t start = 0;
    while (start <= target.size()) {
        const std::size_t slash = target.find('/', start);
        const std::size_t end = slash == std::string::npos ? target.size() : slash;
        if (end > start) segments.push_back(target.substr(start, end - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return segments;
}

bool IsBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

std::string ParameterList(const std::vector<Field>& parameters)
{
    std::string list;
    for (Field field : parameters) list += "/" + std::string(FieldName(field));
    return list.empty() ? "nothing" : list;
}

} // namespace

const char* FieldName(Field field)
{
    // Indexed by the enum's value, so the order must match Field. The names are also the JSON keys
    // ParseRequest looks up.
    static constexpr const char* Names[FieldCount] = {"walletAddress", "contractAddress", "tokenId",
        "contractMethodName", "trueOrFalse", "fillerArgument", "pythonServerAddress", "operationType", "requestVerb"};
    return Names[static_cast<std::size_t>(field)];
}

Outcome<ApiRequest> ParseRequest(const HttpInput& input, const ParameterLookup& parametersOf)
{
    ApiRequest request;
    const std::vector<std::string> segments = PathSegments(input.Target);

    if (!IsBlank(input.Body)) {
        // With exceptions off, a syntax error gives a discarded value, which is not an object
        // either, so one test covers both.
        const auto body = nlohmann::json::parse(input.Body, nullptr, false);
        if (!body.is_object()) {
            return BadRequest("the request body is not a JSON object");
        }
        for (std::size_t i = 0; i < FieldCount; ++i) {
            const auto member = body.find(FieldName(static_cast<Field>(i)));
            if (member == body.end() || member->is_null()) continue;
            if (!member->is_string()) {
                return BadRequest(std::string("the request member \"") + FieldName(static_cast<Field>(i)) + "\" must be a string");
            }
            request.Fields[i] = member->get<std::string>();
        }
        std::string& method = request[Field::contractMethodName];
        if (method.empty()) method = input.HeaderMethodName;
        if (method.empty()) {
            for (const auto& segment : segments) {
                if (parametersOf(segment)) {
                    method = segment;
                    break;
                }
            }
        }
        return request;
    }

    // No body: the method and its arguments come from the path.
    std::size_t firstArgument = 0;
    std::string method;
    // The first match wins, so a later segment that is also a method name stays an argument. For
    // "/v1/name/a/b" with "name" known, firstArgument is 2 and two segments are left as arguments.
    for (std::size_t i = 0; i < segments.size() && method.empty(); ++i) {
        if (parametersOf(segments[i])) {
            method = segments[i];
            firstArgument = i + 1;
        }
    }
    // A method from the header leaves firstArgument at 0, so the whole path is its arguments.
    if (method.empty()) method = input.HeaderMethodName;
    if (method.empty() && !segments.empty()) {
        method = segments[0];
        firstArgument = 1;
    }
    request[Field::contractMethodName] = method;
    const std::vector<Field>* parameters = parametersOf(method);
    if (!parameters) {
        return request; // the caller answers for the unknown method
    }
    const std::size_t given = segments.size() - std::min(firstArgument, segments.size());
    if (given != parameters->size()) {
        return BadRequest("method " + method + " takes the path segments " + ParameterList(*parameters) + " after its name; got " +
                          std::to_string(given));
    }
    for (std::size_t i = 0; i < given; ++i) {
        request[(*parameters)[i]] = segments[firstArgument + i];
    }
    return request;
}

} // namespace zantrel::api
