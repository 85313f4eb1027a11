#pragma once

#include <string>

namespace zantrel::api::test {

// The game's request record, with its defaults.
struct PluginRecord {
    std::string walletAddress;
    std::string contractAddress;
    std::string tokenId;
    std::string contractMethodName;
    std::string trueOrFalse;
    std::string fillerArgument;
    std::string pythonServerAddress = "http://127.0.0.1:8451";
    std::string operationType;
    std::string requestVerb = "POST";
};

// The body exactly as the game writes it: indented with tabs, CRLF line ends, no final line end.
std::string PluginBody(const PluginRecord& record);

// The path the game appends to the server address: "/" and each non-empty member, unescaped.
std::string PluginPath(const PluginRecord& record);

} // namespace zantrel::api::test
