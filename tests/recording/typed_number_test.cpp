/*
 * Checks parseTypedNumber: trimmed C-locale numbers parse, any other text gives no value, and
 * infinities and NaN pass through for the engine to refuse.
 */
#include "recording/typed_number.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmo
{
namespace
{

TEST(TypedNumber, ReadsTrimmedCLocaleNumbersOnly)
{
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"0.5", 0.5}, {" 2.5 ", 2.5}, {"0.48 \n", 0.48}, {"1000 ", 1000}, {"+1.5", 1.5},
        {"-3", -3},   {"1e3", 1000},  {"2,5", {}},       {"", {}},        {"   ", {}},
        {"abc", {}},  {"1.5 s", {}},  {"1 000", {}},     {"++1", {}},     {"1.2.3", {}},
    };
    // '2,5' and '1 000' fail because only the C locale applies; surrounding whitespace, including
    // a newline, is trimmed.
    for (const Case& c : cases)
        EXPECT_EQ(parseTypedNumber(c.text), c.expected) << c.text;
}

TEST(TypedNumber, PassesInfinityAndNotANumberForTheEngineToRefuse)
{
    EXPECT_TRUE(std::isinf(*parseTypedNumber("inf")));
    EXPECT_TRUE(std::isinf(*parseTypedNumber("1e999")));
    // Underflow reads as zero instead of failing.
    EXPECT_EQ(*parseTypedNumber("1e-999"), 0.0);
    EXPECT_TRUE(std::isnan(*parseTypedNumber("nan")));
}

} // namespace
} // namespace velmo
