#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zantrel::api {

// An unsigned 256-bit integer as the chain's ABI carries it: 32 bytes, big-endian.
// Decimal text goes through exact integer arithmetic only, never a double.
class UInt256 {
public:
    UInt256() = default;
    explicit UInt256(std::uint64_t value);

    // Parses decimal digits only (no sign, no blanks, leading zeros allowed).
    // Returns nothing for empty text, a non-digit, or a value of 2^256 or more.
    static std::optional<UInt256> FromDecimal(std::string_view text);

    // Reads the 32-byte big-endian word at `word` (the caller guarantees 32 bytes).
    static UInt256 FromBigEndian(const std::uint8_t* word);

    std::string ToDecimal() const;
    std::array<std::uint8_t, 32> ToBigEndian() const;

    // The value when it fits 64 bits, nothing otherwise.
    std::optional<std::uint64_t> ToUint64() const;

    bool operator==(const UInt256&) const = default;

private:
    // Limb 0 is the least significant.
    std::array<std::uint64_t, 4> Limbs{};
};

} // namespace zantrel::api
