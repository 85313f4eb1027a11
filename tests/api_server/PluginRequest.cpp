/*
 * Writes a request record in the two forms the tests send, a JSON body and a URL path. The body
 * holds all nine members, empty ones too, while the path holds only those with text. Escaping is
 * done by hand to control the exact bytes.
 */
#include "PluginRequest.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace zantrel::api::test {
namespace {

std::string Escaped(const std::string& text)
{
    std::string out = "\"";
    // Read as unsigned so that bytes from 0x80 up don't turn negative and fall under the control
    // character test below; UTF-8 text passes through unchanged.
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    return out + "\"";
}

} // namespace

std::string PluginBody(const PluginRecord& r)
{
    const std::vector<std::pair<const char*, const std::string*>> members = {
        {"walletAddress", &r.walletAddress}, {"contractAddress", &r.contractAddress}, {"tokenId", &r.tokenId},
        {"contractMethodName", &r.contractMethodName}, {"trueOrFalse", &r.trueOrFalse}, {"fillerArgument", &r.fillerArgument},
        {"pythonServerAddress", &r.pythonServerAddress}, {"operationType", &r.operationType}, {"requestVerb", &r.requestVerb}};
    std::string body = "{";
    for (std::size_t i = 0; i < members.size(); ++i) {
        body += std::string(i ? "," : "") + "\r\n\t" + Escaped(members[i].first) + ": " + Escaped(*members[i].second);
    }
    return body + "\r\n}";
}

std::string PluginPath(const PluginRecord& r)
{
    std::string path;
    for (const std::string* member : {&r.contractMethodName, &r.walletAddress, &r.tokenId, &r.contractAddress, &r.trueOrFalse, &r.fillerArgument}) {
        // Method tokenURI, token 9 and contract 0xc give "/tokenURI/9/0xc"; an empty record gives
        // an empty path.
        if (!member->empty()) path += "/" + *member;
    }
    return path;
}

} // namespace zantrel::api::test
