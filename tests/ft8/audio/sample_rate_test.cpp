/*
 * Checks that isSupportedSampleRate accepts exactly 8,000 through 192,000 Hz inclusive, and
 * refuses values a fraction outside, zero, negative rates, NaN and infinity.
 */
#include "ft8/audio/sample_rate.h"

#include <gtest/gtest.h>

#include <limits>

namespace velmo
{
namespace
{

TEST(SampleRate, SupportsEightToOneHundredNinetyTwoKilohertzOnly)
{
    const struct {
        double rate;
        bool supported;
    } cases[] = {
        {7'999.999, false},
        {8'000, true},
        {12'000, true},
        {192'000, true},
        {192'000.001, false},
        {0, false},
        {-48'000, false},
        {std::numeric_limits<double>::quiet_NaN(), false},
        {std::numeric_limits<double>::infinity(), false},
    };
    // Streaming the rate into the failure message shows which case failed.
    for (const auto& c : cases)
        EXPECT_EQ(isSupportedSampleRate(c.rate), c.supported) << c.rate;
}

} // namespace
} // namespace velmo
