#pragma once

#include "Outcome.h"
#include "Request.h"

#include <string>
#include <string_view>

namespace zantrel::api {

// One HTTP answer of the server.
struct HttpOutput {
    unsigned Status = 200;
    std::string ContentType = "application/json";
    std::string Body;
    bool Terminate = false;   // the server ends once this answer is written
};

// Appends `text` as a JSON string literal: the escapes JSON needs, characters above U+007F as UTF-8,
// and U+FFFD in place of each piece that is not valid UTF-8.
void AppendJsonString(std::string& out, std::string_view text);

// The answer object: walletAddress, contractAddress and contractMethodName echoed from the request,
// "data" and "OperationType", every value a string. Text that is not valid UTF-8 is replaced.
HttpOutput Answer(const ApiRequest& request, const std::string& data, const std::string& operationType);

// The same object with OperationType "error", the message in "data", and the failure's status.
HttpOutput ErrorAnswer(const ApiRequest& request, const Failure& failure);

} // namespace zantrel::api
