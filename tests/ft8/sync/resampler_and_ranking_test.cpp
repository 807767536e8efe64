/*
 * Tests FT8SyncSearch::resample, which brings audio to 12 kHz, and rankAndDeduplicate, which
 * orders sync candidates, drops near-duplicates and caps the count. Resampled one-second sines are
 * compared with the same tone drawn directly at 12 kHz. The tests also check that a tone above 6
 * kHz is filtered out and that inputs with no output sample or past a length limit are refused.
 */
#include "ft8/sync/ft8_sync_search.h"
#include "ft8/sync/sync_dedup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace velmo
{
namespace
{

// Builds an amplitude-0.5 sine at hz, sampled at rate and starting at phase zero.
std::vector<float> sine(double hz, double rate, std::size_t count)
{
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] =
            static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    return out;
}

TEST(FT8Resampler, KeepsTwelveKilohertzAndConvertsOtherRates)
{
    const auto same = sine(1000, 12000.0005, 1000);
    // A rate 0.0005 Hz above 12 kHz counts as 12 kHz, and the samples come back unchanged.
    EXPECT_EQ(*FT8SyncSearch::resample(same, 12000.0005), same);

    for (double rate : {8000.0, 44100.0, 48000.0, 96000.0}) {
        SCOPED_TRACE(rate);
        const auto input = sine(1000, rate, static_cast<std::size_t>(rate)); // one second
        const auto out = FT8SyncSearch::resample(input, rate);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->size(), 12000u);
        // Away from the edges the tone comes through at the new rate.
        const auto expected = sine(1000, 12000, 12000);
        // The first and last 100 samples are left out of the comparison, away from the filter's
        // edge effects.
        for (std::size_t i = 100; i < 11900; i += 37)
            EXPECT_NEAR((*out)[i], expected[i], 0.01) << i;
    }
    // A tone above the new Nyquist frequency is filtered out rather than folded down.
    const auto high = FT8SyncSearch::resample(sine(9000, 48000, 48000), 48000);
    for (std::size_t i = 100; i < 11900; ++i)
        ASSERT_LT(std::abs((*high)[i]), 0.01) << i;

    // 3 samples at 48 kHz make 0.75 of a 12 kHz sample, so there is no output.
    EXPECT_FALSE(FT8SyncSearch::resample(std::vector<float>(3, 0.1f), 48000)); // no output sample
    // With 1.0 as the third argument, one second at 48 kHz (48000 samples) is accepted, and 48004
    // samples are refused.
    EXPECT_TRUE(FT8SyncSearch::resample(std::vector<float>(4 * 12000, 0.1f), 48000, 1.0));
    EXPECT_FALSE(FT8SyncSearch::resample(std::vector<float>(4 * 12001, 0.1f), 48000, 1.0));
}

FT8SyncResult result(double start, double base, int matching, std::optional<double> advantage)
{
    // Every result has channel 1 and 21 evaluated symbols, varying only in start, base, matching
    // count and advantage.
    return {start, base, 1, 21, matching, advantage};
}

TEST(SyncRanking, OrdersStablyAndDropsNearDuplicates)
{
    // Ranked by matching symbols, then advantage (absent as -120 dB); equal ones keep their order.
    const auto ranked = rankAndDeduplicate<FT8SyncResult>(
        {result(1, 500, 12, 3.0), result(2, 1000, 14, std::nullopt), result(3, 1500, 14, -119.0),
         result(4, 2000, 12, 3.0), result(5, 2500, 15, 1.0)},
        0.16, 25, 48);
    std::vector<double> starts;
    for (const auto& r : ranked)
        starts.push_back(r.startSeconds);
    // Start 5 has the most matches. Starts 3 and 2 tie on 14, and -119 dB beats an absent
    // advantage (-120). Starts 1 and 4 tie fully and keep their input order.
    EXPECT_EQ(starts, (std::vector<double>{5, 3, 2, 1, 4}));

    struct Case {
        const char* name;
        double dt, df;
        std::size_t kept;
    };
    // Being at both limits, 0.16 s and 25 Hz, counts as a duplicate, while just past either keeps
    // both. The 21-match candidate always comes first.
    const Case cases[] = {
        {"0.16 s and 25 Hz apart", 0.16, 25, 1},
        {"0.17 s apart", 0.17, 0, 2},
        {"25.5 Hz apart", 0, 25.5, 2},
    };
    for (const Case& c : cases) {
        const auto kept = rankAndDeduplicate<FT8SyncResult>(
            {result(1, 1000, 20, 5.0), result(1 + c.dt, 1000 + c.df, 21, 4.0)}, 0.16, 25, 48);
        ASSERT_EQ(kept.size(), c.kept) << c.name;
        EXPECT_EQ(kept.front().matchingSymbols, 21) << c.name;
    }

    std::vector<FT8SyncResult> many;
    for (int i = 0; i < 60; ++i)
        many.push_back(result(i, 1000, 15, 2.0));
    // The candidates are 1 s apart, so none is a duplicate, and the cap keeps the first 48 in
    // input order, ending at start 47.
    const auto capped = rankAndDeduplicate(many, 0.16, 25, 48);
    ASSERT_EQ(capped.size(), 48u);
    EXPECT_EQ(capped.back().startSeconds, 47);
}

} // namespace
} // namespace velmo
