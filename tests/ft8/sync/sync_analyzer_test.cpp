/*
 * Tests the FT8 and FT4 sync analysers and the Goertzel power kernels behind them. Each mode's
 * first vector row is rendered noise-free and analysed at its true start and base, where every
 * sync symbol must match. Shifted positions must match fewer symbols, and out-of-range inputs must
 * be refused. The multi-tone and grouped Goertzel kernels must reproduce the one-tone recurrence
 * bit for bit on random data.
 */
#include "ft8/support/signal_generator.h"
#include "ft8/support/vectors.h"
#include "ft8/sync/ft4_sync_analyzer.h"
#include "ft8/sync/ft8_sync_analyzer.h"
#include "ft8/sync/goertzel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace velmo
{
namespace
{

// Returns the first row of the mode in file order, and throws when the table has none, failing the
// calling test.
const test::FT8TestVector& firstRow(const std::string& mode)
{
    for (const auto& row : test::ft8TestVectors())
        if (row.mode == mode)
            return row;
    throw std::runtime_error("no vector row for " + mode);
}

std::vector<float> ft8Signal(double rate, double start, double base, double seconds = 15.0)
{
    // The render is mono, noise-free and uses seed 1. FT8 defaults to 15 s and FT4 below to 7.5 s.
    test::SignalSpec spec{rate, seconds, 1, 0.0, 1};
    return test::renderSignal(spec, {test::ft8Transmission(firstRow("FT8").tones, start, base)})[0];
}

std::vector<float> ft4Signal(double rate, double start, double base, double seconds = 7.5)
{
    test::SignalSpec spec{rate, seconds, 1, 0.0, 1};
    return test::renderSignal(spec, {test::ft4Transmission(firstRow("FT4").tones, start, base)})[0];
}

TEST(FT8SyncAnalyzer, FindsEveryCostasSymbolOfASyntheticSignalAtEachRate)
{
    for (double rate : {12000.0, 44100.0, 48000.0}) {
        SCOPED_TRACE(rate);
        const auto samples = ft8Signal(rate, 1.3, 1234.5);
        const auto result = FT8SyncAnalyzer::analyze(samples, rate, 1.3, 1234.5);
        ASSERT_TRUE(result);
        // All 21 sync symbols are evaluated, and every one matches.
        EXPECT_EQ(result->evaluatedSymbols, 21);
        EXPECT_EQ(result->matchingSymbols, 21);
        ASSERT_TRUE(result->meanExpectedAdvantageDB);
        EXPECT_GT(*result->meanExpectedAdvantageDB, 20.0);
        EXPECT_EQ(result->channelNumber, 1);

        // Half a symbol off, the pattern no longer lines up.
        const auto off = FT8SyncAnalyzer::analyze(samples, rate, 1.38, 1234.5);
        ASSERT_TRUE(off);
        EXPECT_LT(off->matchingSymbols, 21);
    }
}

TEST(FT8SyncAnalyzer, SilenceIsMeasuredButNothingIsEvaluated)
{
    const std::vector<float> silence(12000 * 13, 0.0f);
    // No symbol clears the minimum power, so none is evaluated and no mean advantage exists, yet a
    // result is still returned.
    const auto result = FT8SyncAnalyzer::analyze(silence, 12000, 0.2, 1000);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->evaluatedSymbols, 0);
    EXPECT_EQ(result->matchingSymbols, 0);
    EXPECT_FALSE(result->meanExpectedAdvantageDB);
}

TEST(FT8SyncAnalyzer, EchoesTheRequestedStartRatherThanTheRoundedFrame)
{
    const auto samples = ft8Signal(12000, 0.5, 1000);
    // 0.50004 s is 6000.48 frames at 12 kHz, which rounds to frame 6000 where the signal starts.
    // The result still reports the requested value.
    const auto result = FT8SyncAnalyzer::analyze(samples, 12000, 0.50004, 1000);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->startSeconds, 0.50004);
    EXPECT_EQ(result->baseFrequencyHz, 1000);
    EXPECT_EQ(result->matchingSymbols, 21);
}

TEST(FT8SyncAnalyzer, RefusesPositionsAndInputOutsideItsLimits)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<float> audio(12000 * 14, 0.001f);
    // 14 s is 168000 frames and 79 symbols take 151680, so the last start is 16320 / 12000 = 1.36
    // s.
    const double lastStart = (audio.size() - 79 * 1920) / 12000.0;
    struct Case {
        const char* name;
        double rate, start, base;
        bool accepted;
    };
    // The accepted ranges are a rate of 8 to 192 kHz, a start from zero that leaves 79 symbols,
    // and a base from 200 Hz. The top tone, base + 43.75 Hz, must stay below 4 kHz, so a 3956.25
    // Hz base reaches 4000 Hz exactly and is refused.
    const Case cases[] = {
        {"rate below 8 kHz", 7999, 0, 1000, false},
        {"rate above 192 kHz", 192001, 0, 1000, false},
        {"rate not a number", nan, 0, 1000, false},
        {"negative start", 12000, -0.02, 1000, false},
        {"start not a number", 12000, nan, 1000, false},
        {"start past the end", 12000, 14.01, 1000, false},
        {"base 200 Hz", 12000, 0, 200, true},
        {"base below 200 Hz", 12000, 0, 199.99, false},
        {"top tone reaches 4 kHz", 12000, 0, 3956.25, false},
        {"top tone just below 4 kHz", 12000, 0, 3956.24, true},
        {"base not a number", 12000, 0, nan, false},
        {"exactly 79 symbols left", 12000, lastStart, 1000, true},
        {"one frame short", 12000, lastStart + 1 / 12000.0, 1000, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FT8SyncAnalyzer::analyze(audio, c.rate, c.start, c.base).has_value(), c.accepted) << c.name;

    // The top tone must also stay below half the rate: at 8 kHz that is the 4 kHz limit again.
    EXPECT_FALSE(FT8SyncAnalyzer::analyze(std::vector<float>(8000 * 13), 8000, 0, 3960));

    // 218400 frames, 18.2 s at 12 kHz, is the longest accepted input; one more frame is refused.
    std::vector<float> tooLong(218401, 0.001f);
    EXPECT_FALSE(FT8SyncAnalyzer::analyze(tooLong, 12000, 0, 1000));
    tooLong.pop_back();
    EXPECT_TRUE(FT8SyncAnalyzer::analyze(tooLong, 12000, 0, 1000));

    std::vector<float> withNaN = audio;
    withNaN.back() = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(FT8SyncAnalyzer::analyze(withNaN, 12000, 0, 1000));
    // An infinite sample is refused just as NaN is.
    withNaN.back() = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(FT8SyncAnalyzer::analyze(withNaN, 12000, 0, 1000));
}

TEST(FT8SyncAnalyzer, TonePowersPeakAtTheSentToneAndAreZeroForAnEmptyRun)
{
    // Tone 5 of a 700 Hz base, one symbol long.
    test::SignalSpec spec{12000, 0.16, 1, 0.0, 1};
    // This is one 1920-frame symbol of tone 5 at amplitude 0.5, that is 700 + 5 × 6.25 = 731.25
    // Hz.
    const auto samples = test::renderSignal(spec, {test::ft8Transmission("5", 0, 700, 0.5)})[0];
    const auto powers = FT8SyncAnalyzer::tonePowers(samples, 0, samples.size(), 700, 12000);
    EXPECT_EQ(std::max_element(powers.begin(), powers.end()) - powers.begin(), 5);
    // A whole-symbol tone is orthogonal to its neighbours: they hold almost no power.
    EXPECT_LT(powers[4], powers[5] * 1e-6);

    // A zero frame count from frame 10 gives zero power for every tone.
    for (double p : FT8SyncAnalyzer::tonePowers(samples, 10, 0, 700, 12000))
        EXPECT_EQ(p, 0.0);
    // Both minimum powers equal 2.5e-11 times the squared frame count: 1920² × 2.5e-11 = 9.216e-5
    // and 576² × 2.5e-11 = 8.2944e-6.
    EXPECT_DOUBLE_EQ(FT8SyncAnalyzer::minimumPower(1920), 9.216e-5);
    EXPECT_DOUBLE_EQ(FT4SyncAnalyzer::minimumPower(576), 8.2944e-6);
}

// The analysers measure tones side by side; each must equal the plain one-tone recurrence exactly.
TEST(GoertzelPowers, SideBySideTonesEqualOneToneAtATime)
{
    // Fixed seeds make the random samples and frequencies the same on every run.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> sample(-1, 1);
    std::uniform_real_distribution<double> frequency(200, 4000);
    std::vector<float> samples(1920);
    for (float& x : samples)
        x = sample(random);
    // The tone counts range from 1 to 40 and include counts that are not multiples of 4 or 8.
    for (std::size_t tones : {1, 3, 4, 8, 13, 24, 33, 40}) {
        std::vector<double> c(tones), fast(tones);
        for (double& v : c)
            v = goertzel::coefficient(frequency(random), 12000);
        for (auto kernel : {goertzel::Kernel::portable, goertzel::Kernel::wide, goertzel::Kernel::widest}) {
            goertzel::powers(samples.data(), samples.size(), c.data(), tones, fast.data(), kernel);
            for (std::size_t k = 0; k < tones; ++k)
                ASSERT_EQ(fast[k], goertzel::power(samples.data(), samples.size(), c[k]))
                    << tones << " tones, tone " << k;
        }
    }

    // Groups that each read their own run, as many as fill several passes or only part of one.
    samples.resize(30'000);
    for (float& x : samples)
        x = sample(random);
    // Puts a negative zero as the first sample of group 0's run, which starts at sample 100.
    samples[100] = -0.0f;
    // The upper bound keeps every 1920-frame run inside the 30000-sample buffer.
    std::uniform_int_distribution<std::size_t> runStart(0, samples.size() - 1920);
    for (std::size_t groupCount : {1, 2, 5, 9, 10, 23}) {
        std::vector<goertzel::ToneGroup> groups(groupCount);
        for (auto& group : groups) {
            group.samples = samples.data() + runStart(random);
            for (double& v : group.c)
                v = goertzel::coefficient(frequency(random), 12000);
        }
        groups[0].samples = samples.data() + 100;
        if (groupCount > 2)
            groups[2].samples = groups[1].samples; // two groups of one run side by side
        // Four tone powers per group are stored group by group, so group g's tone k lands at 4g +
        // k.
        std::vector<double> fast(4 * groupCount);
        for (auto kernel : {goertzel::Kernel::portable, goertzel::Kernel::wide, goertzel::Kernel::widest}) {
            goertzel::groupPowers(groups.data(), groupCount, 1920, fast.data(), kernel);
            for (std::size_t g = 0; g < groupCount; ++g)
                for (std::size_t k = 0; k < 4; ++k)
                    ASSERT_EQ(fast[4 * g + k], goertzel::power(groups[g].samples, 1920, groups[g].c[k]))
                        << groupCount << " groups, group " << g << " tone " << k;
        }
    }
}

TEST(FT4SyncAnalyzer, FindsEverySyncSymbolOfASyntheticSignalAtEachRate)
{
    for (double rate : {12000.0, 44100.0, 48000.0}) {
        SCOPED_TRACE(rate);
        const auto samples = ft4Signal(rate, 0.7, 1500);
        const auto result = FT4SyncAnalyzer::analyze(samples, rate, 0.7, 1500);
        ASSERT_TRUE(result);
        // FT4 has 16 sync symbols, and all must match. value_or(0) makes a missing advantage fail
        // the 20 dB check.
        EXPECT_EQ(result->evaluatedSymbols, 16);
        EXPECT_EQ(result->matchingSymbols, 16);
        EXPECT_GT(result->meanExpectedAdvantageDB.value_or(0), 20.0);
    }
}

TEST(FT4SyncAnalyzer, RefusesPositionsAndInputOutsideItsLimits)
{
    // The input is 100 frames longer than FT4's 60480, so a start of 100 frames is the latest
    // accepted.
    const std::vector<float> audio(60480 + 100, 0.001f);
    struct Case {
        const char* name;
        std::size_t count;
        double start, base;
        bool accepted;
    };
    // The top tone is base + 3 × 20.83 = base + 62.5 Hz, so a 3937.5 Hz base reaches 4 kHz. 90000
    // frames, 7.5 s at 12 kHz, is the longest input accepted.
    const Case cases[] = {
        {"whole transmission fits", audio.size(), 100 / 12000.0, 1000, true},
        {"one frame short", audio.size(), 101 / 12000.0, 1000, false},
        {"negative start", audio.size(), -0.001, 1000, false},
        {"base below 200 Hz", audio.size(), 0, 199.9, false},
        {"top tone reaches 4 kHz", audio.size(), 0, 3937.5, false},
        {"top tone just below 4 kHz", audio.size(), 0, 3937.49, true},
        {"more than 7.5 s", 90001, 0, 1000, false},
        {"exactly 7.5 s", 90000, 0, 1000, true},
    };
    for (const Case& c : cases) {
        const std::vector<float> samples(c.count, 0.001f);
        EXPECT_EQ(FT4SyncAnalyzer::analyze(samples, 12000, c.start, c.base).has_value(), c.accepted)
            << c.name;
    }
    const std::vector<float> silence(60480, 0.0f);
    // Silence is still accepted, but no symbol is evaluated and no advantage exists.
    const auto quiet = FT4SyncAnalyzer::analyze(silence, 12000, 0, 1000);
    ASSERT_TRUE(quiet);
    EXPECT_EQ(quiet->evaluatedSymbols, 0);
    EXPECT_FALSE(quiet->meanExpectedAdvantageDB);
}

} // namespace
} // namespace velmo
