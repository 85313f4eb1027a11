#include "Answer.h"

#include <string_view>

namespace zantrel::api {
namespace {

struct Utf8Sequence {
    std::size_t Length; // bytes taken
    bool Valid;         // false: the bytes are replaced by one U+FFFD
};

// The UTF-8 sequence starting at `text[at]` (a byte >= 0x80). An invalid one covers the longest
// start of a valid sequence there (at least one byte), as JSON libraries replace it.
Utf8Sequence ReadUtf8(std::string_view text, std::size_t at)
{
    auto byte = [&](std::size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u; };
    const unsigned lead = byte(0);
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF; // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead == 0xE0) length = 3, low = 0xA0;
    else if (lead == 0xED) length = 3, high = 0x9F; // no surrogates
    else if (lead >= 0xE1 && lead <= 0xEF) length = 3;
    else if (lead == 0xF0) length = 4, low = 0x90;
    else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
    else if (lead == 0xF4) length = 4, high = 0x8F; // nothing above U+10FFFF
    else return {1, false};
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned b = byte(i);
        if (i == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return {i, false};
    }
    return {length, true};
}

} // namespace

void AppendJsonString(std::string& out, std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    out.push_back('"');
    std::size_t i = 0;
    while (i < text.size()) {
        // Copy the run of bytes that need nothing done in one go.
        std::size_t run = i;
        while (run < text.size()) {
            const unsigned char c = static_cast<unsigned char>(text[run]);
            if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
            ++run;
        }
        out.append(text, i, run - i);
        i = run;
        if (i == text.size()) break;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const Utf8Sequence sequence = ReadUtf8(text, i);
            if (sequence.Valid) {
                out.append(text, i, sequence.Length);
            } else {
                out += "\xEF\xBF\xBD"; // U+FFFD
            }
            i += sequence.Length;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out.push_back(Hex[c >> 4]);
            out.push_back(Hex[c & 15]);
        }
        ++i;
    }
    out.push_back('"');
}

HttpOutput Answer(const ApiRequest& request, const std::string& data, const std::string& operationType)
{
    // Written by hand: this runs for every answer, cached ones included, and "data" can be long.
    HttpOutput output;
    std::string& body = output.Body;
    body.reserve(128 + data.size() + data.size() / 8);
    body += "{\"walletAddress\":";
    AppendJsonString(body, request[Field::walletAddress]);
    body += ",\"contractAddress\":";
    AppendJsonString(body, request[Field::contractAddress]);
    body += ",\"data\":";
    AppendJsonString(body, data);
    body += ",\"contractMethodName\":";
    AppendJsonString(body, request[Field::contractMethodName]);
    body += ",\"OperationType\":";
    AppendJsonString(body, operationType);
    body += "}";
    return output;
}

HttpOutput ErrorAnswer(const ApiRequest& request, const Failure& failure)
{
    HttpOutput output = Answer(request, failure.Message, "error");
    output.Status = static_cast<unsigned>(failure.Kind);
    return output;
}

} // namespace zantrel::api
