/*
 * Tests the conversions of UInt256 between decimal text, the 32-byte word and a 64-bit integer,
 * mostly at the values where a limb or the whole type overflows.
 */
#include "UInt256.h"

#include <gtest/gtest.h>

namespace zantrel::api {
namespace {

TEST(UInt256, DecimalTextRoundTripsExactly)
{
    struct Case {
        const char* Input;
        const char* Expected; // nullptr: refused
    };
    // The text must consist of digits only, and 2^256 is refused rather than wrapped to 0. Leading
    // zeros are accepted but not kept, so "007" comes back as "7". The values with long runs of
    // zeros catch a conversion that loses the zeros inside a lower chunk: 10^19 would then come
    // out too short.
    const Case cases[] = {
        {"0", "0"},
        {"7", "7"},
        {"007", "7"},
        {"18446744073709551615", "18446744073709551615"},   // 2^64 - 1
        {"18446744073709551616", "18446744073709551616"},   // 2^64: crosses a limb
        {"10000000000000000000", "10000000000000000000"},   // 10^19: one chunk of the conversion
        {"100000000000000000000000000000000000001", "100000000000000000000000000000000000001"},
        {"9007199254740993", "9007199254740993"},           // 2^53 + 1: a double would round it
        {"115792089237316195423570985008687907853269984665640564039457584007913129639935",
            "115792089237316195423570985008687907853269984665640564039457584007913129639935"}, // 2^256 - 1
        {"115792089237316195423570985008687907853269984665640564039457584007913129639936", nullptr}, // 2^256
        {"", nullptr},
        {"-1", nullptr},
        {"+1", nullptr},
        {" 1", nullptr},
        {"1 ", nullptr},
        {"1.0", nullptr},
        {"1e3", nullptr},
        {"0x10", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Input);
        const auto value = UInt256::FromDecimal(c.Input);
        if (!c.Expected) {
            EXPECT_FALSE(value.has_value());
            continue;
        }
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->ToDecimal(), c.Expected);
        // Through the 32-byte word and back.
        const auto word = value->ToBigEndian();
        EXPECT_EQ(UInt256::FromBigEndian(word.data()), *value);
    }
}

TEST(UInt256, WordIsBigEndian)
{
    // 258 is 1 * 256 + 2, so the last two bytes are 1 and 2 and the thirty before them are 0.
    const auto word = UInt256::FromDecimal("258")->ToBigEndian(); // 0x0102
    for (int i = 0; i < 30; ++i) EXPECT_EQ(word[i], 0) << i;
    EXPECT_EQ(word[30], 1);
    EXPECT_EQ(word[31], 2);
    // 2^64 is the first value that does not fit, so it gives no result instead of a truncated 0.
    EXPECT_EQ(UInt256::FromDecimal("18446744073709551616")->ToUint64(), std::nullopt);
    EXPECT_EQ(UInt256::FromDecimal("18446744073709551615")->ToUint64(), 18446744073709551615ull);
}

} // namespace
} // namespace zantrel::api
