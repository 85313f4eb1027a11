#pragma once

#include "Outcome.h"
#include "Request.h"

#include <string>

namespace zantrel::api {

// One HTTP answer of the server.
struct HttpOutput {
    unsigned Status = 200;
    std::string ContentType = "application/json";
    std::string Body;
    bool Terminate = false;   // the server ends once this answer is written
};

// The answer object: walletAddress, contractAddress and contractMethodName echoed from the request,
// "data" and "OperationType", every value a string. Text that is not valid UTF-8 is replaced.
HttpOutput Answer(const ApiRequest& request, const std::string& data, const std::string& operationType);

// The same object with OperationType "error", the message in "data", and the failure's status.
HttpOutput ErrorAnswer(const ApiRequest& request, const Failure& failure);

} // namespace zantrel::api
