/*
 * Tests WAVWaterfallAnalyzer, which turns a run of samples into rows of 160 band levels between
 * 200 and 4,000 Hz, and the two helpers that use its result: WAVWaterfall::frequencyHz for band
 * centres and WaterfallMarkerLayout::point for placing a decode marker on it. Cases cover window
 * size and row count per rate, a tone's band, silence, and the inputs that make analyze return
 * nothing.
 */
#include "ft8/audio/waterfall_marker_layout.h"
#include "ft8/audio/wav_fixtures.h"
#include "ft8/audio/wav_waterfall_analyzer.h"

#include <gtest/gtest.h>

#include <limits>

namespace velmo
{
namespace
{

TEST(WAVWaterfallAnalyzer, WindowAndRowsFollowTheRate)
{
    struct Case {
        double rate;
        double seconds;
        double windowFrames;
        std::size_t rows;
    };
    // Window durations follow from these, e.g. 2,048 / 8,000 = 0.256 s; at 192 kHz, 0.2 s is
    // 38,400 frames, enough for one 32,768-frame window and one row.
    const Case cases[] = {
        {8'000, 15, 2'048, 150}, {11'025, 1, 2'048, 11}, {12'000, 15, 4'096, 150},
        {44'100, 2, 8'192, 23},  {96'000, 1, 32'768, 9}, {192'000, 0.2, 32'768, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        const auto samples = test::sine(1'000, c.rate, static_cast<std::size_t>(c.seconds * c.rate), 0.5);
        // The third argument is only copied to startSeconds; the samples are analysed from their
        // first frame.
        const auto waterfall = WAVWaterfallAnalyzer::analyze(samples, c.rate, 3);
        ASSERT_TRUE(waterfall);
        EXPECT_DOUBLE_EQ(waterfall->windowDurationSeconds, c.windowFrames / c.rate);
        EXPECT_EQ(waterfall->rowsDBFS.size(), c.rows);
        EXPECT_EQ(waterfall->startSeconds, 3);
    }
}

TEST(WAVWaterfallAnalyzer, ShowsAToneInItsBandOnEveryRow)
{
    // Bin 341 of the 4,096-sample window at 12,000 Hz: (999.02 - 200) / 3,800 x 160 = 33.6
    const double tone = 341 * 12'000.0 / 4'096;
    // 60,000 samples at 12 kHz is 5 s; amplitude 0.5 puts the tone near −6.02 dBFS in band 33.
    const auto waterfall = WAVWaterfallAnalyzer::analyze(test::sine(tone, 12'000, 60'000, 0.5), 12'000, 0);
    ASSERT_TRUE(waterfall);
    for (const auto& row : waterfall->rowsDBFS) {
        ASSERT_EQ(row.size(), 160u);
        EXPECT_NEAR(row[33], -6.02, 0.1);
        EXPECT_LT(row[120], -60);
    }
}

TEST(WAVWaterfallAnalyzer, RefusesUnusableInput)
{
    const auto fine = test::sine(1'000, 8'000, 8'000);
    auto withNaN = fine;
    withNaN[4'000] = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<float> samples;
        double rate;
        double start;
    };
    // The rate must stay within 8,000 to 192,000 Hz, the start must be finite and not negative,
    // every sample finite, the span at most about 15 s, and at least one 2,048-frame window long.
    const Case cases[] = {
        {"7,999 Hz", fine, 7'999, 0},
        {"192,001 Hz", test::sine(1'000, 192'001, 40'000), 192'001, 0},
        {"negative start", fine, 8'000, -0.1},
        {"infinite start", fine, 8'000, std::numeric_limits<double>::infinity()},
        {"a NaN sample", withNaN, 8'000, 0},
        {"15.02 s", std::vector<float>(static_cast<std::size_t>(15.02 * 8'000), 0.1f), 8'000, 0},
        {"shorter than one window", test::sine(1'000, 8'000, 2'047), 8'000, 0},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(WAVWaterfallAnalyzer::analyze(c.samples, c.rate, c.start)) << c.name;

    // 120,080 frames is 15.01 s, accepted where 15.02 s is refused; exactly 2,048 frames gives one
    // row.
    EXPECT_TRUE(WAVWaterfallAnalyzer::analyze(std::vector<float>(120'080, 0.1f), 8'000, 0)) << "15.01 s";
    const auto single = WAVWaterfallAnalyzer::analyze(test::sine(1'000, 8'000, 2'048), 8'000, 0);
    ASSERT_TRUE(single);
    EXPECT_EQ(single->rowsDBFS.size(), 1u);
}

TEST(WAVWaterfallAnalyzer, SilenceSitsAtTheFloor)
{
    const auto waterfall = WAVWaterfallAnalyzer::analyze(std::vector<float>(8'000, 0.0f), 8'000, 0);
    ASSERT_TRUE(waterfall);
    for (const auto& row : waterfall->rowsDBFS)
        for (float level : row)
            ASSERT_EQ(level, -120.0f);
}

TEST(WAVWaterfall, BandCentreFrequencies)
{
    WAVWaterfall waterfall;
    waterfall.lowerFrequencyHz = 200;
    waterfall.upperFrequencyHz = 4'000;
    // With no rows there are no bands, and frequencyHz(0) falls back to the centre of the whole
    // span, 2,100 Hz.
    EXPECT_EQ(waterfall.bandCount(), 0);
    EXPECT_DOUBLE_EQ(waterfall.frequencyHz(0), 200 + 3'800 * 0.5);
    waterfall.rowsDBFS.assign(2, std::vector<float>(160, -120.0f));
    // 160 bands of 3,800 / 160 = 23.75 Hz each; band 0's centre is 200 + 11.875.
    EXPECT_DOUBLE_EQ(waterfall.frequencyHz(0), 211.875);
    EXPECT_DOUBLE_EQ(waterfall.frequencyHz(159), 4'000 - 11.875);
}

TEST(WaterfallMarkerLayout, PlacesMarkersThatOverlapTheWaterfall)
{
    WAVWaterfall waterfall;
    waterfall.startSeconds = 30;
    waterfall.durationSeconds = 15;
    waterfall.lowerFrequencyHz = 200;
    waterfall.upperFrequencyHz = 4'000;
    struct Case {
        const char* name;
        WaterfallDecodeMarker marker;
        std::optional<WaterfallMarkerPoint> point;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The waterfall spans 30 to 45 s and 200 to 4,000 Hz. Inside: (1,150 − 200) / 3,800 = 0.25 and
    // (33 − 30) / 15 = 0.2. A marker that began at 28 s is clamped to 0 with the third value set.
    // Touching only an edge in time, lying above the band, having no duration or an infinite start
    // all give no point.
    const Case cases[] = {
        {"inside", {33, 12.64, 1'150}, WaterfallMarkerPoint{0.25, 0.2, false}},
        {"at the upper edge", {30, 12.64, 4'000}, WaterfallMarkerPoint{1, 0, false}},
        {"began before", {28, 12.64, 200}, WaterfallMarkerPoint{0, 0, true}},
        {"ends at the start", {20, 10, 1'000}, std::nullopt},
        {"starts at the end", {45, 10, 1'000}, std::nullopt},
        {"above the band", {33, 12.64, 4'000.5}, std::nullopt},
        {"no duration", {33, 0, 1'000}, std::nullopt},
        {"infinite start", {inf, 1, 1'000}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WaterfallMarkerLayout::point(c.marker, waterfall), c.point) << c.name;

    waterfall.durationSeconds = 0;
    // A waterfall of zero duration places no marker at all.
    EXPECT_FALSE(WaterfallMarkerLayout::point({33, 1, 1'000}, waterfall));
}

} // namespace
} // namespace velmo
