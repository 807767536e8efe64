/*
 * Tests WAVSignalAnalyzer's file-level calls (analyze, spectrum, frequencyMap and waterfall) on
 * WAV files written into a temporary folder by the fixtures, and on one recording from the test
 * data directory. The local helpers build square waves, interleave two channels, convert floats to
 * 16-bit PCM and capture the error code a refused call throws. Each test writes a file and then
 * checks the summary fields, the optional spectrum snapshots and the waterfall rows against values
 * worked out from frame counts and sample rates.
 */
#include "ft8/audio/wav_fixtures.h"
#include "ft8/audio/wav_signal_analyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace velmo
{
namespace
{

using test::TemporaryFolder;

// Every silent timeline bucket, average, peak and waterfall band reads exactly this level, so
// tests compare with EXPECT_EQ rather than a tolerance.
constexpr double floorLevel = -120;

// A square wave of `period` samples and amplitude ±`amplitude`; with dyadic amplitudes its energy is exact,
// so two of them can tie.
std::vector<float> square(std::size_t count, std::size_t period, float amplitude)
{
    std::vector<float> out(count);
    // With period 8, samples 0 to 3 are +amplitude and 4 to 7 are −amplitude; period 2 alternates
    // on every sample. An odd period gives one fewer high sample than low ones.
    for (std::size_t i = 0; i < count; ++i)
        out[i] = (i % period) < period / 2 ? amplitude : -amplitude;
    return out;
}

std::vector<float> interleave(const std::vector<float>& left, const std::vector<float>& right)
{
    std::vector<float> out;
    // Produces L0 R0 L1 R1 and so on; the length follows `left`, so `right` must hold at least as
    // many samples.
    for (std::size_t i = 0; i < left.size(); ++i) {
        out.push_back(left[i]);
        out.push_back(right[i]);
    }
    return out;
}

std::vector<std::int16_t> toPCM16(const std::vector<float>& samples)
{
    std::vector<std::int16_t> out;
    // Scales by 32,767 and rounds to nearest, so 0.5 becomes 16,384; inputs must stay within ±1 to
    // fit in 16 bits.
    for (float x : samples)
        out.push_back(static_cast<std::int16_t>(std::lround(x * 32'767.0f)));
    return out;
}

// Returns the code carried by a WAVAnalysisFailure. If the call returns normally the test is
// marked failed and WAVAnalysisError::empty comes back; any other exception type passes straight
// through.
WAVAnalysisError errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const WAVAnalysisFailure& failure) {
        return failure.error();
    }
    ADD_FAILURE() << "no refusal";
    return WAVAnalysisError::empty;
}

TEST(WAVSignalAnalyzer, LevelTimelineHasOneBucketPerFrameUpToAHundred)
{
    TemporaryFolder folder;
    const auto path = folder.file("short.wav");
    // With 60 frames each bucket holds a single frame, so buckets 0 to 5 are loud; with one frame
    // the one bucket is loud, which is why the last bucket is checked only above one frame.
    for (std::size_t frames : {1u, 60u, 1'000u, 1'010u}) {
        SCOPED_TRACE(frames);
        // Only the first tenth of the frames (at least one) carries signal.
        std::vector<float> samples(frames, 0.0f);
        std::fill(samples.begin(), samples.begin() + static_cast<long>(std::max<std::size_t>(frames / 10, 1)),
                  0.5f);
        test::writeFloat32(path, 8'000, 1, samples);
        const auto summary = WAVSignalAnalyzer::analyze(path);
        ASSERT_EQ(summary.levelTimelineDBFS.size(), std::min<std::size_t>(frames, 100));
        // 20 log10(0.5) = −6.0206 dBFS, the level of the 0.5 samples.
        EXPECT_NEAR(summary.levelTimelineDBFS.front(), -6.0206, 1e-3);
        if (frames > 1) {
            EXPECT_EQ(summary.levelTimelineDBFS.back(), floorLevel);
        }
        // Bucket b holds the frames F with (F x B) / frames = b: with 1,000 frames ten each, with 1,010
        // frames ten or eleven; either way the loud tenth fills buckets 0 to 9 exactly.
        if (frames >= 1'000) {
            EXPECT_NEAR(summary.levelTimelineDBFS[9], -6.0206, 1e-3);
            EXPECT_EQ(summary.levelTimelineDBFS[10], floorLevel);
        }
        EXPECT_EQ(summary.frames, static_cast<std::int64_t>(frames));
        // None of these lengths reaches the 1,024-frame minimum window, so no spectrum is
        // attached.
        EXPECT_FALSE(summary.spectrum) << "under 1,024 frames";
    }
    // The path still holds the last, 1,010-frame file, too short for any window, so both calls
    // return nothing rather than throwing.
    EXPECT_FALSE(WAVSignalAnalyzer::spectrum(path, 0));
    EXPECT_FALSE(WAVSignalAnalyzer::frequencyMap(path));
}

TEST(WAVSignalAnalyzer, SummarisesLevelsOverAllChannels)
{
    TemporaryFolder folder;
    const auto path = folder.file("levels.wav");
    // Left at 0.5 throughout, right alternating 0.98 and -0.98: both count as near full scale.
    std::vector<float> left(2'048, 0.5f);
    std::vector<float> right = square(2'048, 2, 0.98f);
    test::writeFloat32(path, 8'000, 2, interleave(left, right));

    const auto summary = WAVSignalAnalyzer::analyze(path);
    EXPECT_EQ(summary.sampleRate, 8'000);
    EXPECT_EQ(summary.channels, 2);
    EXPECT_DOUBLE_EQ(summary.durationSeconds, 0.256);
    // The average is an RMS over every sample of both channels: mean square (0.25 + 0.9604) / 2,
    // then 20 log10 of its root.
    EXPECT_NEAR(summary.averageDBFS, 20 * std::log10(std::sqrt((0.25 + 0.98 * 0.98) / 2)), 1e-6);
    EXPECT_NEAR(summary.peakDBFS, 20 * std::log10(0.98), 1e-6);
    // Every right-channel sample counts as near full scale and no left one does, so exactly half
    // of all samples qualify.
    EXPECT_DOUBLE_EQ(summary.nearFullScaleFraction, 0.5);
}

TEST(WAVSignalAnalyzer, SilentFileReadsAtTheFloor)
{
    TemporaryFolder folder;
    const auto path = folder.file("silent.wav");
    // 16,000 frames at 8,000 Hz is 2 s of stereo, long enough for a full 100-bucket timeline and a
    // waterfall.
    test::writeSilentPCM16(path, 8'000, 2, 16'000);

    const auto summary = WAVSignalAnalyzer::analyze(path);
    EXPECT_EQ(summary.averageDBFS, floorLevel);
    EXPECT_EQ(summary.peakDBFS, floorLevel);
    EXPECT_EQ(summary.nearFullScaleFraction, 0);
    EXPECT_EQ(summary.levelTimelineDBFS, std::vector<double>(100, floorLevel));
    EXPECT_FALSE(summary.spectrum);
    EXPECT_FALSE(WAVSignalAnalyzer::spectrum(path, 0));
    const auto map = WAVSignalAnalyzer::frequencyMap(path);
    ASSERT_TRUE(map);
    // A silent file still yields a map of 32 entries, each one empty because no window has a
    // level.
    EXPECT_EQ(map->snapshots, std::vector<std::optional<WAVSpectrumSnapshot>>(32));

    // Unlike spectrum and frequencyMap, the waterfall is returned for silence, with all 160 bands
    // of every row at −120.
    const auto waterfall = WAVSignalAnalyzer::waterfall(path, 0, 2);
    ASSERT_TRUE(waterfall) << "a silent section still renders";
    for (const auto& row : waterfall->rowsDBFS)
        EXPECT_EQ(row, std::vector<float>(160, -120.0f));
}

TEST(WAVSignalAnalyzer, LoudSectionIsTheEarliestLoudestWindowOnItsLoudestChannel)
{
    // At 8,000 Hz the window is 4,096 frames; a period of 16 samples is 500 Hz, of 8 samples 1,000 Hz.
    struct Case {
        const char* name;
        std::vector<float> left;
        std::vector<float> right;
        double frequencyHz;
        double startSeconds;
    };
    // Concatenates two sample runs in time, giving one mono file with two consecutive windows.
    auto joined = [](std::vector<float> a, const std::vector<float>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Right louder picks 1,000 Hz; equal channels fall to the left at 500 Hz; equal windows keep
    // the earlier one; a louder second window starts at 4,096 / 8,000 = 0.512 s; a second run of
    // 4,000 frames is shorter than the window, so only the first is scanned.
    const Case cases[] = {
        {"right louder", square(4'096, 16, 0.25f), square(4'096, 8, 0.5f), 1'000, 0},
        {"equal channels: left", square(4'096, 16, 0.5f), square(4'096, 8, 0.5f), 500, 0},
        {"equal windows: earlier", joined(square(4'096, 16, 0.5f), square(4'096, 8, 0.5f)), {}, 500, 0},
        {"louder later window", joined(square(4'096, 16, 0.25f), square(4'096, 8, 0.5f)), {}, 1'000, 0.512},
        {"partial last window ignored", joined(square(4'096, 16, 0.25f), square(4'000, 8, 0.5f)), {}, 500, 0},
    };
    TemporaryFolder folder;
    const auto path = folder.file("sections.wav");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty right channel means the case is written as a mono file.
        if (c.right.empty())
            test::writeFloat32(path, 8'000, 1, c.left);
        else
            test::writeFloat32(path, 8'000, 2, interleave(c.left, c.right));
        const auto summary = WAVSignalAnalyzer::analyze(path);
        ASSERT_TRUE(summary.spectrum);
        EXPECT_DOUBLE_EQ(summary.spectrum->strongestFrequencyHz, c.frequencyHz);
        EXPECT_DOUBLE_EQ(summary.spectrum->startSeconds, c.startSeconds);
    }
}

class TenSecondFile : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // 48 kHz, silent for the first 2 s, then a 1,500 Hz tone: W = 32,768 and L = 447,232 frames.
        std::vector<float> samples(96'000, 0.0f);
        // 96,000 + 384,000 = 480,000 frames, so the last window starts at 480,000 − 32,768 =
        // 447,232.
        const auto tone = test::sine(1'500, 48'000, 384'000, 0.5);
        samples.insert(samples.end(), tone.begin(), tone.end());
        test::writePCM16(path, 48'000, 1, toPCM16(samples));
    }
    TemporaryFolder folder;
    std::filesystem::path path = folder.file("ten.wav");
};

TEST_F(TenSecondFile, SectionSpectrumAcceptsStartsUpToTheLastWindow)
{
    const auto at = [&](double s) { return WAVSignalAnalyzer::spectrum(path, s); };
    // The window starting at 0 covers frames 0 to 32,767, all in the silent first 2 s, so no
    // snapshot comes back.
    EXPECT_FALSE(at(0)) << "silent window";
    const auto middle = at(5.5);
    ASSERT_TRUE(middle);
    EXPECT_DOUBLE_EQ(middle->startSeconds, 5.5);
    EXPECT_NEAR(middle->strongestFrequencyHz, 1'500, middle->resolutionHz);

    // 0.00001 s is under half a frame at 48 kHz, and such a start is pulled back to the last
    // window instead of being refused.
    const auto last = at(447'232 / 48'000.0 + 0.00001);
    ASSERT_TRUE(last);
    EXPECT_DOUBLE_EQ(last->startSeconds, 447'232 / 48'000.0) << "clamped to the last window";

    // 9.31736 s lies about 1.3 frames past the last start of 9.317333 s, so it is refused along
    // with a negative start, NaN and infinity.
    for (double s : {9.31736, -0.001, std::nan(""), HUGE_VAL}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(errorOf([&] { at(s); }), WAVAnalysisError::invalidTime);
    }
}

TEST_F(TenSecondFile, FrequencyMapSpreadsThirtyTwoWindows)
{
    const auto map = WAVSignalAnalyzer::frequencyMap(path);
    ASSERT_TRUE(map);
    ASSERT_EQ(map->snapshots.size(), 32u);
    EXPECT_DOUBLE_EQ(map->windowDurationSeconds, 32'768 / 48'000.0);
    EXPECT_DOUBLE_EQ(map->lastStartSeconds, 447'232 / 48'000.0);
    // Windows 0 to 4 end inside the silent first 96,000 frames.
    for (std::int64_t k = 0; k < 32; ++k) {
        SCOPED_TRACE(k);
        const auto& snapshot = map->snapshots[static_cast<std::size_t>(k)];
        ASSERT_EQ(snapshot.has_value(), k >= 5);
        if (snapshot) {
            // Start k is 447,232 × k / 31 in integer frames, truncated; k = 1 gives 14,426 frames,
            // and k = 4 gives 57,707, whose window ends at 90,475, still inside the silence.
            EXPECT_DOUBLE_EQ(snapshot->startSeconds, static_cast<double>(447'232 * k / 31) / 48'000);
        }
    }
}

TEST(WAVSignalAnalyzer, WaterfallOfAFifteenSecondFile)
{
    TemporaryFolder folder;
    const auto path = folder.file("fifteen.wav");
    // 720,000 frames at 48 kHz is exactly 15 s of a tone at amplitude 0.25.
    test::writePCM16(path, 48'000, 1, toPCM16(test::sine(1'000, 48'000, 720'000, 0.25)));

    const auto whole = WAVSignalAnalyzer::waterfall(path, 0, 15);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->startSeconds, 0);
    EXPECT_EQ(whole->durationSeconds, 15);
    EXPECT_EQ(whole->lowerFrequencyHz, 200);
    EXPECT_EQ(whole->upperFrequencyHz, 4'000);
    EXPECT_DOUBLE_EQ(whole->windowDurationSeconds, 16'384 / 48'000.0);
    // 150 rows over 15 s, ten per second, each row 160 bands wide between 200 and 4,000 Hz.
    EXPECT_EQ(whole->rowsDBFS.size(), 150u);
    EXPECT_EQ(whole->bandCount(), 160);

    // The start is truncated to a frame, and the length to what the file still holds.
    const auto tail = WAVSignalAnalyzer::waterfall(path, 5.00001, 15);
    ASSERT_TRUE(tail);
    // 5.00001 s is 240,000.48 frames, truncated to 240,000; the 15 s asked for is cut to the 10 s
    // that remain.
    EXPECT_DOUBLE_EQ(tail->startSeconds, 240'000 / 48'000.0);
    EXPECT_DOUBLE_EQ(tail->durationSeconds, 10);

    // The 1,920 frames left are fewer than the 16,384-frame window, so nothing is returned, but
    // this is not an error.
    EXPECT_FALSE(WAVSignalAnalyzer::waterfall(path, 15 - 0.04, 1)) << "1,920 frames left";
    // A start at the end, a zero or negative length, a negative or NaN start, and a length over 15
    // s are refused, although a 15 s request from 5 s is clamped instead.
    const std::pair<double, double> refused[] = {{15, 1},           {0, 0}, {0, 15.001}, {-1, 1},
                                                 {std::nan(""), 1}, {0, -1}};
    for (const auto& [start, length] : refused) {
        SCOPED_TRACE(std::to_string(start) + " for " + std::to_string(length));
        EXPECT_EQ(errorOf([&] { WAVSignalAnalyzer::waterfall(path, start, length); }),
                  WAVAnalysisError::invalidTime);
    }
}

TEST(WAVSignalAnalyzer, SummarisesARealRecording)
{
    // The directory comes from the VELMO_TEST_DATA_DIR macro, concatenated as a string literal, so
    // the build must define it.
    const std::filesystem::path path = VELMO_TEST_DATA_DIR "/ft8-real/191111_110130.wav";
    const auto summary = WAVSignalAnalyzer::analyze(path);
    EXPECT_EQ(summary.sampleRate, 12'000);
    EXPECT_EQ(summary.channels, 1);
    // 180,000 frames at 12,000 Hz is the 15 s the next line checks.
    EXPECT_EQ(summary.frames, 180'000);
    EXPECT_DOUBLE_EQ(summary.durationSeconds, 15);
    EXPECT_GT(summary.averageDBFS, -60);
    EXPECT_LT(summary.averageDBFS, summary.peakDBFS);
    EXPECT_LE(summary.peakDBFS, 0);
    EXPECT_LT(summary.nearFullScaleFraction, 0.01);
    ASSERT_EQ(summary.levelTimelineDBFS.size(), 100u);
    // Band noise and signals for about 14.4 s, then the recording ends in digital silence.
    for (std::size_t b = 0; b < 90; ++b) {
        EXPECT_GT(summary.levelTimelineDBFS[b], -30) << b;
        EXPECT_LE(summary.levelTimelineDBFS[b], summary.peakDBFS) << b;
    }
    EXPECT_EQ(summary.levelTimelineDBFS.back(), floorLevel);
    ASSERT_TRUE(summary.spectrum);
    EXPECT_GE(summary.spectrum->strongestFrequencyHz, 200);
    EXPECT_LE(summary.spectrum->strongestFrequencyHz, 4'000);
    EXPECT_EQ(summary.spectrum->bandLevelsDBFS.size(), 48u);
    // At 12 kHz the window is 8,192 frames, so bins are about 1.465 Hz apart.
    EXPECT_DOUBLE_EQ(summary.spectrum->resolutionHz, 12'000 / 8'192.0);
}

} // namespace
} // namespace velmo
