/*
 * Tests WAVSpectrumAnalyzer: how it sizes its window from a frame count and rate, how analyze
 * reports a window of samples as its strongest frequency, level, resolution and 48 band levels,
 * and when it returns nothing. Sine inputs are placed on exact bin centres so frequencies and
 * levels can be checked closely.
 */
#include "ft8/audio/wav_fixtures.h"
#include "ft8/audio/wav_spectrum_analyzer.h"

#include <gtest/gtest.h>

namespace velmo
{
namespace
{

TEST(WAVSpectrumAnalyzer, WindowFrameCount)
{
    struct Case {
        std::int64_t frames;
        double rate;
        std::int64_t window;
    };
    // The cases show a power of two from 1,024 upward that never exceeds the frames at hand: 4,000
    // frames give 2,048 and 1,024 give 1,024, while fewer than 1,024 frames, or a rate of 0 or
    // 1,023.9 Hz, give 0.
    const Case cases[] = {
        {10'000'000, 48'000, 32'768},
        {10'000'000, 44'100, 32'768},
        {10'000'000, 12'000, 8'192},
        {10'000'000, 8'000, 4'096},
        {10'000'000, 192'000, 131'072},
        {4'000, 8'000, 2'048},
        {1'024, 8'000, 1'024},
        {1'023, 8'000, 0},
        {10'000, 1'023.9, 0},
        {1, 48'000, 0},
        {10'000, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WAVSpectrumAnalyzer::windowFrameCount(c.frames, c.rate), c.window)
            << c.frames << " @ " << c.rate;
}

TEST(WAVSpectrumAnalyzer, BinCentredFullScaleSineReadsItsFrequencyAtZeroDBFS)
{
    // 1,000 Hz is bin 512 of 4,096 samples at 8,000 Hz.
    const auto samples = test::sine(1'000, 8'000, 4'096);
    // The third argument is a start frame: 16,000 / 8,000 gives the 2 s start checked below.
    const auto snapshot = WAVSpectrumAnalyzer::analyze(samples, 8'000, 16'000);
    ASSERT_TRUE(snapshot);
    EXPECT_DOUBLE_EQ(snapshot->strongestFrequencyHz, 1'000);
    // A full-scale sine centred on its bin reads 0 dBFS, so levels are scaled to amplitude 1.
    EXPECT_NEAR(snapshot->strongestLevelDBFS, 0, 0.01);
    // 8,000 / 4,096 = 1.953125 Hz per bin.
    EXPECT_DOUBLE_EQ(snapshot->resolutionHz, 1.953125);
    EXPECT_DOUBLE_EQ(snapshot->startSeconds, 2);
    EXPECT_EQ(snapshot->lowerFrequencyHz, 200);
    EXPECT_EQ(snapshot->upperFrequencyHz, 4'000);
    ASSERT_EQ(snapshot->bandLevelsDBFS.size(), 48u);
    // (1,000 - 200) / 3,800 x 48 = 10.1: the tone lands in band 10, its far neighbours stay low.
    EXPECT_NEAR(snapshot->bandLevelsDBFS[10], 0, 0.01);
    EXPECT_LT(snapshot->bandLevelsDBFS[0], -60);
    EXPECT_LT(snapshot->bandLevelsDBFS[47], -60);
}

TEST(WAVSpectrumAnalyzer, TopBinAtTheBandEdgeJoinsTheLastBand)
{
    // At 16,000 Hz with 8,192 samples bin 2,048 lies at exactly 4,000 Hz.
    const auto snapshot = WAVSpectrumAnalyzer::analyze(test::sine(4'000, 16'000, 8'192, 0.5), 16'000, 0);
    ASSERT_TRUE(snapshot);
    EXPECT_DOUBLE_EQ(snapshot->strongestFrequencyHz, 4'000);
    // Amplitude 0.5 reads 20 log10(0.5) ≈ −6.02 dBFS; it lands in band 47, so the 4,000 Hz edge
    // belongs to the last band.
    EXPECT_NEAR(snapshot->bandLevelsDBFS[47], -6.02, 0.05);
}

TEST(WAVSpectrumAnalyzer, LowRatesNarrowTheBand)
{
    const auto snapshot = WAVSpectrumAnalyzer::analyze(test::sine(1'500, 6'000, 4'096), 6'000, 0);
    ASSERT_TRUE(snapshot);
    // At 6,000 Hz the band stops at the 3,000 Hz Nyquist limit instead of 4,000.
    EXPECT_EQ(snapshot->upperFrequencyHz, 3'000);
    EXPECT_NEAR(snapshot->strongestFrequencyHz, 1'500, snapshot->resolutionHz);
}

TEST(WAVSpectrumAnalyzer, RefusesUnusableWindows)
{
    struct Case {
        const char* name;
        std::vector<float> samples;
        double rate;
    };
    // Refused are: too few samples; 1,536 samples, which is no power of two though above 1,024; a
    // 400 Hz rate; an infinite rate; silence; and a tone at 20 log10(0.000005) ≈ −106 dBFS, below
    // −100.
    const Case cases[] = {
        {"1,000 samples", test::sine(1'000, 8'000, 1'000), 8'000},
        {"1,536 samples", test::sine(1'000, 8'000, 1'536), 8'000},
        {"400 Hz", test::sine(100, 400, 1'024), 400},
        {"non-finite rate", test::sine(1'000, 8'000, 1'024), std::numeric_limits<double>::infinity()},
        {"silence", std::vector<float>(4'096, 0.0f), 8'000},
        {"below -100 dBFS", test::sine(1'000, 8'000, 4'096, 0.000005), 8'000},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(WAVSpectrumAnalyzer::analyze(c.samples, c.rate, 0)) << c.name;
}

} // namespace
} // namespace velmo
