#include "TokenUri.h"

#include "HttpFetch.h"

#include <algorithm>

namespace zantrel::api {
namespace {

// Only text is folded to lower case, so prefix must already be lower case or it can never match.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Takes both the standard alphabet and the URL one, where "-" and "_" replace "+" and "/"; a text
// may even mix them.
int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

// Collects 6 bits per character and emits a byte once 8 are waiting. "TWE=" holds 19, 22 and 4:
// the first two give 1238, and 1238 >> 4 is 77, "M"; the third gives "a" and leaves 2 bits, which
// are dropped. Padding may be missing, and its length is not checked.
std::optional<std::string> DecodeBase64(std::string_view text)
{
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    bool padding = false;
    for (char c : text) {
        if (c == '=') {
            padding = true;
            continue;
        }
        if (c == ' ' || c == '\r' || c == '\n' || c == '\t') continue;
        const int value = Base64Value(c);
        if (value < 0 || padding) return std::nullopt; // nothing may follow the padding
        // Old bits shift out at the top, which is harmless: at most 12 bits are ever waiting.
        buffer = (buffer << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xff));
        }
    }
    return out;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes "%7B" to 7 * 16 + 11 = 123, "{". A "+" stays a plus sign, and a "%" without two hex
// digits after it makes the whole text malformed.
std::optional<std::string> DecodePercent(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return out;
}

Outcome<std::string> FetchMetadata(const std::string& url, const MetadataSettings& settings, bool trusted)
{
    FetchRequest request;
    request.Url = url;
    request.TimeoutMs = settings.TimeoutMs;
    request.MaxBytes = settings.MaxBytes;
    // Gateway URLs pass trusted as true, so a gateway on the local machine works without opening
    // private addresses to URLs that tokens supply.
    request.RefusePrivateAddresses = !trusted && !settings.AllowPrivate;
    request.MaxRedirects = 5;
    request.Abort = settings.Abort;
    FetchResult result = Fetch(request);
    if (result.Outcome == FetchResult::Kind::Timeout) {
        return TimedOut("metadata source did not answer: " + result.Error);
    }
    if (result.Outcome != FetchResult::Kind::Ok) {
        return Upstream("metadata fetch failed: " + result.Error);
    }
    if (result.Status < 200 || result.Status > 299) {
        return Upstream("metadata source answered HTTP " + std::to_string(result.Status));
    }
    return std::move(result.Body);
}

} // namespace

std::optional<std::string> DecodeDataUri(std::string_view uri)
{
    if (!StartsWithNoCase(uri, "data:")) return std::nullopt;
    const auto comma = uri.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    // 5 is the length of "data:". The first comma ends the media type, so later commas belong to
    // the content.
    const std::string_view mediaType = uri.substr(5, comma - 5);
    const std::string_view payload = uri.substr(comma + 1);
    const bool base64 = mediaType.size() >= 7 && StartsWithNoCase(mediaType.substr(mediaType.size() - 7), ";base64");
    return base64 ? DecodeBase64(payload) : DecodePercent(payload);
}

std::optional<std::string> IpfsToGatewayUrl(std::string_view uri, std::string_view gateway)
{
    if (!StartsWithNoCase(uri, "ipfs://")) return std::nullopt;
    std::string_view path = uri.substr(7);
    if (StartsWithNoCase(path, "ipfs/")) path.remove_prefix(5);
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty() || path.front() == '?' || path.front() == '#') return std::nullopt;
    // The gateway is trusted, so a token's path must not climb out of it with dot segments.
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find_first_of("/?#", start), path.size());
        // The segment is decoded only for this comparison, so "%2E." is caught as ".."; the path
        // appended below keeps its original spelling.
        std::string segment;
        for (std::size_t i = start; i < end; ++i) {
            const bool encodedDot = i + 2 < end && path[i] == '%' && path[i + 1] == '2' && (path[i + 2] == 'e' || path[i + 2] == 'E');
            segment.push_back(encodedDot ? '.' : path[i]);
            if (encodedDot) i += 2;
        }
        if (segment == "." || segment == "..") return std::nullopt;
        // Dot segments matter only in the path, so checking stops at a query or fragment.
        if (end == path.size() || path[end] != '/') break;
        start = end + 1;
    }
    std::string url(gateway);
    if (url.empty() || url.back() != '/') url.push_back('/');
    return url + std::string(path);
}

Outcome<std::string> ResolveTokenUri(const std::string& uri, const MetadataSettings& settings)
{
    if (StartsWithNoCase(uri, "data:")) {
        // Limits the work before decoding. A cap of 1048576 bytes allows 2098176 characters,
        // enough for base64, which grows content by a third; heavily percent-encoded content can
        // hit this limit first. The exact cap is tested on the decoded content below.
        if (uri.size() > settings.MaxBytes * 2 + 1024) {
            return Upstream("metadata data: URI longer than the size cap");
        }
        auto content = DecodeDataUri(uri);
        if (!content) return Upstream("malformed data: URI in the token URI");
        if (content->size() > settings.MaxBytes) {
            return Upstream("metadata larger than " + std::to_string(settings.MaxBytes) + " bytes");
        }
        return std::move(*content);
    }
    if (StartsWithNoCase(uri, "ipfs://")) {
        const auto url = IpfsToGatewayUrl(uri, settings.IpfsGateway);
        if (!url) return Upstream("malformed ipfs:// token URI \"" + uri + "\"");
        return FetchMetadata(*url, settings, true);
    }
    if (StartsWithNoCase(uri, "http://") || StartsWithNoCase(uri, "https://")) {
        return FetchMetadata(uri, settings, false);
    }
    if (uri.empty()) {
        return Upstream("the token has an empty token URI");
    }
    const auto colon = uri.find(':');
    // At most 32 characters are quoted, so a long URI without a known scheme cannot swell the
    // error message.
    const std::string scheme = colon == std::string::npos ? uri.substr(0, 32) : uri.substr(0, std::min<std::size_t>(colon, 32));
    return Upstream("unsupported token URI scheme \"" + scheme + "\" (data:, ipfs://, http:// and https:// are served)");
}

} // namespace zantrel::api
