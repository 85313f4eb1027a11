#pragma once

#include "Outcome.h"

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

namespace zantrel::api {

struct MetadataSettings {
    std::string IpfsGateway;          // ends with "/" or not; paths are appended after one "/"
    unsigned TimeoutMs = 10000;
    std::size_t MaxBytes = 1024 * 1024;
    bool AllowPrivate = false;        // token URIs may point at loopback and private hosts
    const std::atomic<bool>* Abort = nullptr;
};

// The content of a "data:" URI: base64 when its media type ends with ";base64", percent-encoded
// otherwise. Nothing when the URI is malformed.
std::optional<std::string> DecodeDataUri(std::string_view uri);

// The gateway URL for "ipfs://CID/path" and "ipfs://ipfs/CID/path"; nothing for other URIs, an
// empty CID, or a path with a "." or ".." segment (plain or percent-encoded).
std::optional<std::string> IpfsToGatewayUrl(std::string_view uri, std::string_view gateway);

// The document a token URI names: decoded in place for data:, fetched through the gateway for
// ipfs:// (the gateway is the operator's choice and is trusted), fetched with the time-out, size cap
// and private-address rule for http(s)://. Any other scheme fails. 502 on every failure but a
// time-out, which is 504. Blocks: call from a worker thread.
Outcome<std::string> ResolveTokenUri(const std::string& uri, const MetadataSettings& settings);

} // namespace zantrel::api
