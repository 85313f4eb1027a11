/*
 * Pins the chain encoding code to fixed hex: hashes and selectors, address parsing, call encoding,
 * result decoding and revert reasons. Word and Hex build the raw input, so a test spells out the
 * 32-byte words that a node would send or receive. Most tests walk a table of cases and name the
 * current one with SCOPED_TRACE, so a failure shows which row broke. The refusal tables matter as
 * much as the good values, because they fix where the reader has to stop.
 */
#include "Abi.h"
#include "Keccak.h"

#include <gtest/gtest.h>

namespace zantrel::api {
namespace {

// Takes at most 64 digits; a longer text would make the unsigned subtraction wrap. Word("20") is
// 62 zeros and "20", the number 32.
std::string Word(const std::string& hexDigits) // right-aligned in 64 hex digits
{
    return std::string(64 - hexDigits.size(), '0') + hexDigits;
}

// Takes digits without the 0x prefix, in whole bytes; the result of FromHex is dereferenced
// unchecked, so a typing error in a test's data is not reported as a failed expectation.
Bytes Hex(const std::string& digits) { return *FromHex("0x" + digits); }

TEST(Keccak, MatchesTheChainsHashAndSelectors)
{
    // The hash of no input tells Keccak-256 from the standardised SHA3-256, whose different
    // padding gives another value.
    const auto empty = Keccak256("");
    EXPECT_EQ(ToHex(Bytes(empty.begin(), empty.end())),
        "0xc5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470");
    struct Case {
        const char* Signature;
        const char* Selector;
    };
    // A selector is the first four bytes of the signature's hash, so the text must have no spaces
    // or parameter names.
    const Case cases[] = {
        {"balanceOf(address)", "0x70a08231"},
        {"ownerOf(uint256)", "0x6352211e"},
        {"tokenURI(uint256)", "0xc87b56dd"},
        {"transfer(address,uint256)", "0xa9059cbb"},
        {"Error(string)", "0x08c379a0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Signature);
        const auto selector = FunctionSelector(c.Signature);
        EXPECT_EQ(ToHex(Bytes(selector.begin(), selector.end())), c.Selector);
    }
}

TEST(Abi, ParsesAddressesStrictly)
{
    struct Case {
        const char* Input;
        const char* Expected; // nullptr: refused
    };
    // The accepted rows show that 0X is allowed, that mixed case is not held to a checksum, and
    // that the stored text is lower case with 0x.
    const Case cases[] = {
        {"0x00000000000000000000000000000000000000aB", "0x00000000000000000000000000000000000000ab"},
        {"0X5FbDB2315678afecb367f032d93F642f64180aa3", "0x5fbdb2315678afecb367f032d93f642f64180aa3"},
        {"5FbDB2315678afecb367f032d93F642f64180aa3", nullptr},     // no 0x
        {"0x5FbDB2315678afecb367f032d93F642f64180aa", nullptr},    // 39 digits
        {"0x5FbDB2315678afecb367f032d93F642f64180aa3a", nullptr},  // 41 digits
        {"0x5FbDB2315678afecb367f032d93F642f64180aag", nullptr},   // not hex
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Input);
        const auto address = ParseAddress(c.Input);
        if (c.Expected) {
            ASSERT_TRUE(address.has_value());
            EXPECT_EQ(address->Text, c.Expected);
        } else {
            EXPECT_FALSE(address.has_value());
        }
    }
}

TEST(Abi, EncodesStaticArguments)
{
    // Two addresses give 4 + 2 * 32 = 68 bytes: the selector, then each address padded on the left
    // to a full word.
    const Bytes call = EncodeCall("isApprovedForAll(address,address)",
        {*ParseAddress("0x00000000000000000000000000000000000000aB"), *ParseAddress("0x1000000000000000000000000000000000000001")});
    EXPECT_EQ(ToHex(call), "0xe985e9c5" + Word("ab") + Word("1000000000000000000000000000000000000001"));
    EXPECT_EQ(ToHex(EncodeCall("ownerOf(uint256)", {*UInt256::FromDecimal("7")})), "0x6352211e" + Word("7"));
    // The first 10 characters, 0x and eight selector digits, are cut off, which leaves the
    // argument word alone.
    EXPECT_EQ(ToHex(EncodeCall("f(bool)", {true})).substr(10), Word("1"));
    EXPECT_EQ(ToHex(EncodeCall("totalSupply()", {})), "0x18160ddd");
}

TEST(Abi, DecodesResultsWithinTheirBounds)
{
    // A string result is an offset word (0x20 = 32), a length word (5), then the bytes padded with
    // zeros to 32: 10 digits of text and 54 of padding.
    const AbiReader text(Hex(Word("20") + Word("5") + "68656c6c6f" + std::string(54, '0')));
    EXPECT_EQ(text.String(0), "hello");

    const AbiReader address(Hex(Word("5fbdb2315678afecb367f032d93f642f64180aa3")));
    EXPECT_EQ(address.AddressAt(0)->Text, "0x5fbdb2315678afecb367f032d93f642f64180aa3");
    EXPECT_EQ(AbiReader(Hex(Word("1"))).Bool(0), true);

    struct Case {
        const char* Name;
        std::string Data;
        int Kind; // 0 string, 1 uint, 2 address, 3 bool
    };
    // Each row breaks one bound. Offset 0x40 = 64 lands just at the end of 64 bytes, so no length
    // word is there; length 0x21 = 33 exceeds the 32 bytes that follow. The huge values would wrap
    // if they were narrowed or added before being compared. A 1 before 40 zeros sets a bit above
    // the 20 address bytes.
    const Case cases[] = {
        {"short word", std::string(62, '0'), 1},
        {"no data", "", 1},
        {"string offset outside", Word("40") + Word("5"), 0},
        {"string longer than data", Word("20") + Word("21") + Word("0"), 0},
        {"string offset huge", Word("ffffffffffffffffffffffffffffffff"), 0},
        {"string length huge", Word("20") + Word("ffffffffffffffffffffffffffffffffffffffff") + Word("0"), 0},
        {"address with high bytes", Word("1" + std::string(40, '0')), 2},
        {"bool of two", Word("2"), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new reader for each row, so the error text checked below can only come from this row's
        // read.
        const AbiReader reader(Hex(c.Data));
        const bool decoded = c.Kind == 0 ? reader.String(0).has_value()
                             : c.Kind == 1 ? reader.Uint(0).has_value()
                             : c.Kind == 2 ? reader.AddressAt(0).has_value()
                                           : reader.Bool(0).has_value();
        EXPECT_FALSE(decoded);
        EXPECT_FALSE(reader.Error().empty());
    }
}

TEST(Abi, ReadsRevertReasons)
{
    struct Case {
        const char* Name;
        std::string Data;
        const char* Reason;
    };
    // Numbers are hex in the data and decimal in the reason: 0x11 reads as 17 and 0x63 as 99. An
    // unknown selector is shown as it is, and empty revert data gives an empty reason, not an
    // error.
    const Case cases[] = {
        {"Error(string)", "08c379a0" + Word("20") + Word("4") + "626f6f6d" + std::string(56, '0'), "boom"},
        {"Panic(uint256)", "4e487b71" + Word("11"), "panic code 17"},
        {"known custom error", "7e273289" + Word("63"), "ERC721NonexistentToken(99)"},
        {"custom error with an address", "89c62b64" + Word("ab"), "ERC721InvalidOwner(0x00000000000000000000000000000000000000ab)"},
        {"unknown custom error", "deadbeef", "custom error 0xdeadbeef"},
        {"nothing", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(DecodeRevertReason(Hex(c.Data)), c.Reason);
    }
}

} // namespace
} // namespace zantrel::api
