#pragma once

#include "UInt256.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zantrel::api {

using Bytes = std::vector<std::uint8_t>;

// An address as the server writes it: "0x" and 40 lower-case hex digits.
struct Address {
    std::string Text;
    bool operator==(const Address&) const = default;
};

// Accepts "0x" followed by exactly 40 hex digits in any letter case; nothing otherwise.
std::optional<Address> ParseAddress(std::string_view text);

std::string ToHex(const Bytes& bytes);                    // "0x..." lower case
std::optional<Bytes> FromHex(std::string_view text);      // needs "0x" and an even count of hex digits

// One static argument of a call.
using AbiArgument = std::variant<Address, UInt256, bool>;

// Calldata for `signature` (e.g. "ownerOf(uint256)") with its static arguments, each one word.
Bytes EncodeCall(std::string_view signature, const std::vector<AbiArgument>& arguments);

// Reads the words of a call's return data; every read checks the bounds and fails with a message.
class AbiReader {
public:
    explicit AbiReader(Bytes data) : Data(std::move(data)) {}

    std::optional<UInt256> Uint(std::size_t word) const;
    std::optional<Address> AddressAt(std::size_t word) const;
    std::optional<bool> Bool(std::size_t word) const;
    // A dynamic `string` whose head sits at `word`.
    std::optional<std::string> String(std::size_t word) const;

    const std::string& Error() const { return LastError; }

private:
    const std::uint8_t* Word(std::size_t offset) const;
    Bytes Data;
    mutable std::string LastError;
};

// The reason of a reverted call from its return data: Error(string), Panic(uint256), a known custom
// error of the token standards' reference contracts, or the raw selector. Empty data gives "".
std::string DecodeRevertReason(const Bytes& data);

} // namespace zantrel::api
