/*
 * Converts 256-bit unsigned numbers between decimal text, 32-byte big-endian words and 64-bit
 * integers. The value sits in four 64-bit limbs with the lowest in Limbs[0], the reverse of the
 * byte order in a word, so the word conversions mirror the limb index. Decimal conversion works
 * limb by limb with 128-bit intermediates.
 */
#include "UInt256.h"

#include <algorithm>

namespace zantrel::api {

UInt256::UInt256(std::uint64_t value) { Limbs[0] = value; }

// Leading zeros are accepted, while signs, spaces and values of 2^256 or more give nothing.
std::optional<UInt256> UInt256::FromDecimal(std::string_view text)
{
    if (text.empty()) {
        return std::nullopt;
    }
    UInt256 result;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        // result = result * 10 + digit, watching the carry out of the top limb.
        unsigned __int128 carry = static_cast<unsigned>(c - '0');
        for (auto& limb : result.Limbs) {
            const unsigned __int128 product = static_cast<unsigned __int128>(limb) * 10u + carry;
            limb = static_cast<std::uint64_t>(product);
            carry = product >> 64;
        }
        if (carry != 0) {
            return std::nullopt;
        }
    }
    return result;
}

// Reads exactly 32 bytes, which the caller must provide. Limb 0 comes from bytes 24 to 31 and limb
// 3 from bytes 0 to 7.
UInt256 UInt256::FromBigEndian(const std::uint8_t* word)
{
    UInt256 result;
    for (int limb = 0; limb < 4; ++limb) {
        std::uint64_t value = 0;
        for (int byte = 0; byte < 8; ++byte) {
            value = (value << 8) | word[(3 - limb) * 8 + byte];
        }
        result.Limbs[limb] = value;
    }
    return result;
}

std::array<std::uint8_t, 32> UInt256::ToBigEndian() const
{
    std::array<std::uint8_t, 32> word{};
    for (int limb = 0; limb < 4; ++limb) {
        for (int byte = 0; byte < 8; ++byte) {
            word[(3 - limb) * 8 + byte] = static_cast<std::uint8_t>(Limbs[limb] >> (56 - 8 * byte));
        }
    }
    return word;
}

std::string UInt256::ToDecimal() const
{
    // Divide by 10^19 (the largest power of ten below 2^64) and write the remainders from the right.
    constexpr std::uint64_t Chunk = 10'000'000'000'000'000'000ull;
    std::array<std::uint64_t, 4> value = Limbs;
    // The largest value has 78 digits, so 80 characters are enough.
    char text[80];
    std::size_t start = sizeof text;
    bool more = true;
    while (more) {
        unsigned __int128 remainder = 0;
        for (int limb = 3; limb >= 0; --limb) {
            const unsigned __int128 current = (remainder << 64) | value[limb];
            // The remainder stays below Chunk, so each quotient fits in 64 bits.
            value[limb] = static_cast<std::uint64_t>(current / Chunk);
            remainder = current % Chunk;
        }
        // Must be known before the digits are written, as it decides on the zeros: 10^19 + 5 first
        // writes 5 padded to 19 digits, then 1 in front.
        more = std::any_of(value.begin(), value.end(), [](std::uint64_t l) { return l != 0; });
        std::uint64_t part = static_cast<std::uint64_t>(remainder);
        // Inner chunks keep their leading zeros; the leading chunk has at least one digit.
        for (int i = 0; i < 19 && (more || part != 0 || i == 0); ++i) {
            text[--start] = static_cast<char>('0' + part % 10);
            part /= 10;
        }
    }
    return std::string(text + start, sizeof text - start);
}

std::optional<std::uint64_t> UInt256::ToUint64() const
{
    if (Limbs[1] != 0 || Limbs[2] != 0 || Limbs[3] != 0) {
        return std::nullopt;
    }
    return Limbs[0];
}

} // namespace zantrel::api
