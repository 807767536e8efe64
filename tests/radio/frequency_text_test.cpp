/*
 * Checks that FrequencyText writes integer hertz as six-decimal MHz text that reads back to the
 * same hertz, and which texts the reader rejects.
 */
#include "radio/frequency_text.h"

#include "common/qt_printers.h"

#include <gtest/gtest.h>

namespace velmo
{
namespace
{

TEST(FrequencyText, StoredTextReadsBackToTheSameHertz)
{
    const struct {
        std::int64_t hertz;
        const char* mhz;
        const char* measured;
    } cases[] = {
        {1, "0.000001", "0.000001"},
        {7'000, "0.007000", "0.007000"},
        {14'074'000, "14.074000", "14.074000"},
        {144'174'010, "144.174010", "144.174010"},
        {9'999'999'999, "9999.999999", "9999.999999"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FrequencyText::mhz(c.hertz), c.mhz) << c.hertz;
        EXPECT_EQ(FrequencyText::measuredMHz(c.hertz), c.measured) << c.hertz;
        // Reading back the written text must give the exact hertz, from 1 Hz up to 9,999,999,999
        // Hz.
        EXPECT_EQ(FrequencyText::hertz(FrequencyText::mhz(c.hertz)), c.hertz) << c.hertz;
        EXPECT_TRUE(FrequencyText::withinBounds(c.hertz)) << c.hertz;
    }
}

TEST(FrequencyText, ReadsOnlyBoundedMHzText)
{
    const struct {
        const char* text;
        std::optional<std::int64_t> hertz;
    } cases[] = {
        {" 7.0741\n", 7'074'100}, {"14", 14'000'000}, {"0.000000", {}}, {"9999.9999991", {}}, {"10000", {}},
        {"14.074.0", {}},         {"14,074", {}},     {"-1", {}},       {"1e3", {}},          {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FrequencyText::hertz(QString::fromUtf8(c.text)), c.hertz) << c.text;
    // The accepted range excludes 0 Hz and 10,000,000,000 Hz, the neighbours of the cases above.
    EXPECT_FALSE(FrequencyText::withinBounds(0));
    EXPECT_FALSE(FrequencyText::withinBounds(10'000'000'000));
}

} // namespace
} // namespace velmo
