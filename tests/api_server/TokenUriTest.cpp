/*
 * Checks the steps from a token URI to its metadata with tables of inputs. DecodeDataUri and
 * IpfsToGatewayUrl return an optional, and a null Expected in their tables means that no value may
 * come back. ResolveTokenUri is tested for what it refuses and how it words the failure, and
 * IsPrivateAddress for the address ranges behind some of those refusals.
 */
#include "TokenUri.h"

#include "HttpFetch.h"

#include <gtest/gtest.h>

namespace zantrel::api {
namespace {

TEST(TokenUri, DecodesDataUris)
{
    struct Case {
        const char* Uri;
        const char* Expected; // nullptr: malformed
    };
    // The JSON text of the first case has 14 bytes, which base64 writes as 20 characters with one
    // "=" at the end; the second case leaves that out and must decode the same. The scheme and the
    // base64 marker are matched without regard to case, and without the marker the data is
    // percent-decoded, so %7B becomes "{".
    const Case cases[] = {
        {"data:application/json;base64,eyJuYW1lIjoiWmFuIn0=", R"({"name":"Zan"})"},
        {"data:application/json;base64,eyJuYW1lIjoiWmFuIn0", R"({"name":"Zan"})"},     // padding left out
        {"DATA:application/json;BASE64,eyJuYW1lIjoiWmFuIn0=", R"({"name":"Zan"})"},
        {"data:application/json,%7B%22name%22%3A%22Zan%20Ash%22%7D", R"({"name":"Zan Ash"})"},
        {"data:application/json;charset=utf-8,{\"name\":\"Zan\"}", R"({"name":"Zan"})"},
        {"data:,", ""},
        {"data:application/json;base64", nullptr},          // no comma
        {"data:application/json;base64,eyJu*YW1l", nullptr}, // not base64
        {"data:application/json;base64,eQ==eQ", nullptr},   // data after the padding
        {"data:application/json,%7", nullptr},              // cut escape
        {"data:application/json,%zz", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Uri);
        const auto decoded = DecodeDataUri(c.Uri);
        if (c.Expected) {
            // Stops the test here when there is no value, since the next line dereferences the
            // optional.
            ASSERT_TRUE(decoded.has_value());
            EXPECT_EQ(*decoded, c.Expected);
        } else {
            EXPECT_FALSE(decoded.has_value());
        }
    }
}

TEST(TokenUri, MapsIpfsUrisOntoTheGateway)
{
    struct Case {
        const char* Uri;
        const char* Gateway;
        const char* Expected; // nullptr: refused
    };
    // The gateway may come with or without its final slash, and a leading "ipfs/" in the URI is
    // dropped so that it does not appear twice. A path segment is refused only when it is exactly
    // "." or "..", also when written with %2E, so "..json" passes. Text after "?" is not part of
    // the path and may contain "/../".
    const Case cases[] = {
        {"ipfs://QmCid/1.json", "http://127.0.0.1:8080/ipfs/", "http://127.0.0.1:8080/ipfs/QmCid/1.json"},
        {"ipfs://ipfs/QmCid/1.json", "http://127.0.0.1:8080/ipfs/", "http://127.0.0.1:8080/ipfs/QmCid/1.json"},
        {"ipfs://QmCid", "https://gw.example/ipfs", "https://gw.example/ipfs/QmCid"},
        {"ipfs://", "https://gw.example/ipfs/", nullptr},
        {"ipfs://ipfs/", "https://gw.example/ipfs/", nullptr},
        {"https://gw.example/ipfs/QmCid", "https://gw.example/ipfs/", nullptr},
        {"ipfs://QmCid/../../api/v0/shutdown", "http://127.0.0.1:8080/ipfs/", nullptr}, // out of the gateway
        {"ipfs://../admin", "http://127.0.0.1:8080/ipfs/", nullptr},
        {"ipfs://QmCid/%2E%2e/x", "http://127.0.0.1:8080/ipfs/", nullptr},
        {"ipfs://QmCid/./x", "http://127.0.0.1:8080/ipfs/", nullptr},
        {"ipfs://QmCid/..json/x.", "http://gw/ipfs/", "http://gw/ipfs/QmCid/..json/x."},
        {"ipfs://QmCid/1.json?x=/../", "http://gw/ipfs/", "http://gw/ipfs/QmCid/1.json?x=/../"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Uri);
        const auto url = IpfsToGatewayUrl(c.Uri, c.Gateway);
        if (c.Expected) {
            ASSERT_TRUE(url.has_value());
            EXPECT_EQ(*url, c.Expected);
        } else {
            EXPECT_FALSE(url.has_value());
        }
    }
}

TEST(TokenUri, RefusesOtherSchemesPrivateHostsAndOversizedData)
{
    MetadataSettings settings;
    // Small enough for the 20 digits in the data case below to exceed it.
    settings.MaxBytes = 16;
    settings.TimeoutMs = 2000;
    struct Case {
        const char* Uri;
        const char* MessagePart;
    };
    // Only a part of each message is compared. The localhost case shows that a host name is judged
    // by the address it leads to, not by its text.
    const Case cases[] = {
        {"ftp://127.0.0.1/1.json", "unsupported token URI scheme \"ftp\""},
        {"file:///etc/passwd", "unsupported token URI scheme \"file\""},
        {"", "empty token URI"},
        {"data:application/json,01234567890123456789", "larger than 16 bytes"},
        // Refused at the connection, before a byte is sent (nothing needs to listen there).
        {"http://127.0.0.1:9/1.json", "loopback or private address"},
        {"http://localhost:9/1.json", "loopback or private address"},
        {"http://[::1]:9/1.json", "loopback or private address"},
        {"http://10.0.0.1:9/1.json", "loopback or private address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Uri);
        const auto resolved = ResolveTokenUri(c.Uri, settings);
        ASSERT_FALSE(resolved);
        // Even a URI that is refused without any connection counts as an upstream failure.
        EXPECT_EQ(resolved.GetFailure().Kind, FailureKind::Upstream);
        EXPECT_NE(resolved.GetFailure().Message.find(c.MessagePart), std::string::npos) << resolved.GetFailure().Message;
    }
}

TEST(HttpFetch, KnowsPrivateAddresses)
{
    struct Case {
        const char* Address;
        bool Private;
    };
    const Case cases[] = {
        {"127.0.0.1", true}, {"127.255.0.9", true}, {"10.1.2.3", true}, {"172.16.0.1", true}, {"172.31.255.255", true},
        {"192.168.1.1", true}, {"169.254.169.254", true}, {"100.64.0.1", true}, {"0.0.0.0", true}, {"224.0.0.1", true},
        {"::1", true}, {"::", true}, {"fc00::1", true}, {"fd12::1", true}, {"fe80::1", true}, {"ff02::1", true},
        {"::ffff:127.0.0.1", true}, {"::ffff:10.0.0.1", true}, {"64:ff9b::7f00:1", true},
        {"8.8.8.8", false}, {"172.32.0.1", false}, {"100.128.0.1", false}, {"2606:4700::1111", false}, {"::ffff:8.8.8.8", false},
        {"not an address", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Address);
        EXPECT_EQ(IsPrivateAddress(c.Address), c.Private);
    }
}

} // namespace
} // namespace zantrel::api
