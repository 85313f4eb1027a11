#include "Answer.h"

#include <nlohmann/json.hpp>

namespace zantrel::api {

HttpOutput Answer(const ApiRequest& request, const std::string& data, const std::string& operationType)
{
    nlohmann::ordered_json object = {
        {"walletAddress", request[Field::walletAddress]},
        {"contractAddress", request[Field::contractAddress]},
        {"data", data},
        {"contractMethodName", request[Field::contractMethodName]},
        {"OperationType", operationType},
    };
    HttpOutput output;
    output.Body = object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return output;
}

HttpOutput ErrorAnswer(const ApiRequest& request, const Failure& failure)
{
    HttpOutput output = Answer(request, failure.Message, "error");
    output.Status = static_cast<unsigned>(failure.Kind);
    return output;
}

} // namespace zantrel::api
