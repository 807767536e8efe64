/*
 * These tests check the FT8 and FT4 sync searches and single-position checks end to end. Synthetic
 * transmissions rendered at several rates and channel counts are written as WAV files in a
 * temporary folder, and the WAVSignalAnalyzer entries are expected to find them within a grid
 * tolerance with 21 (FT8) or 16 (FT4) matching symbols. The in-memory searches are probed for
 * which lengths, rates, ranges and samples make them return no value, and the file entries for
 * which WAVAnalysisError they throw. Finally, searches of real recordings are compared with
 * reference decode lists.
 */
#include "ft8/audio/wav_fixtures.h"
#include "ft8/support/signal_generator.h"
#include "ft8/support/vectors.h"
#include "ft8/sync/sync_file_entries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>

namespace velmo
{
namespace
{

const double nan = std::numeric_limits<double>::quiet_NaN();

// Counts only rows of the given mode: the decrement runs only after the mode matches, so nth 1 is
// the second row of that mode.
const std::string& tonesOf(const std::string& mode, int nth)
{
    for (const auto& row : test::ft8TestVectors())
        if (row.mode == mode && nth-- == 0)
            return row.tones;
    throw std::runtime_error("not enough vector rows");
}

// Passes only when the call throws WAVAnalysisFailure carrying the expected error. A normal return
// adds a failure, and any other exception type is not caught here.
void expectRefusal(WAVAnalysisError expected, const std::function<void()>& call, const char* what)
{
    try {
        call();
        ADD_FAILURE() << what << ": no error";
    } catch (const WAVAnalysisFailure& failure) {
        EXPECT_EQ(failure.error(), expected) << what;
    }
}

// Returns the first result, in list order, whose start and base both lie within the inclusive
// windows, or nullptr. The pointer stays valid only while the vector lives.
template <typename Result>
const Result* near(const std::vector<Result>& found, double start, double base, double seconds, double hz)
{
    for (const Result& r : found)
        if (std::abs(r.startSeconds - start) <= seconds && std::abs(r.baseFrequencyHz - base) <= hz)
            return &r;
    return nullptr;
}

TEST(FT8SyncSearch, FindsSyntheticTransmissionsAtEachRate)
{
    test::TemporaryFolder folder;
    for (int rate : {12000, 44100, 48000}) {
        SCOPED_TRACE(rate);
        test::SignalSpec spec{static_cast<double>(rate), 15, 1, 0.01, 5};
        const auto audio =
            test::renderSignal(spec, {test::ft8Transmission(tonesOf("FT8", 0), 1.23, 1111.1, 0.05),
                                      test::ft8Transmission(tonesOf("FT8", 3), 0.6, 2000, 0.05)});
        const auto path = folder.file("ft8-" + std::to_string(rate) + ".wav");
        test::writeWav(path, audio, rate);

        // The second argument is the segment start in seconds. Here the whole 15-s file is
        // searched from 0.
        const auto summary = WAVSignalAnalyzer::searchFT8Sync(path, 0);
        EXPECT_EQ(summary.segmentStartSeconds, 0);
        EXPECT_DOUBLE_EQ(summary.segmentDurationSeconds, 15.0);
        for (const auto& [start, base] : {std::pair{1.23, 1111.1}, std::pair{0.6, 2000.0}}) {
            const auto* found = near(summary.candidates, start, base, 0.02, 3.125);
            ASSERT_TRUE(found) << start << " s, " << base << " Hz";
            EXPECT_EQ(found->matchingSymbols, 21);
            EXPECT_EQ(found->channelNumber, 1);
        }
        // The strongest come first.
        EXPECT_EQ(summary.candidates.front().matchingSymbols, 21);
    }
}

TEST(FT4SyncSearch, FindsSyntheticTransmissionsAtEachRate)
{
    test::TemporaryFolder folder;
    for (int rate : {12000, 44100, 48000}) {
        SCOPED_TRACE(rate);
        test::SignalSpec spec{static_cast<double>(rate), 7.5, 1, 0.01, 6};
        const auto audio =
            test::renderSignal(spec, {test::ft4Transmission(tonesOf("FT4", 0), 0.61, 1234.5, 0.05),
                                      test::ft4Transmission(tonesOf("FT4", 1), 1.5, 2500, 0.05)});
        const auto path = folder.file("ft4-" + std::to_string(rate) + ".wav");
        test::writeWav(path, audio, rate);

        const auto summary = WAVSignalAnalyzer::searchFT4Sync(path, 0);
        for (const auto& [start, base] : {std::pair{0.61, 1234.5}, std::pair{1.5, 2500.0}}) {
            // FT4's tolerances are its own grid steps: 0.012 s and about 5.2084 Hz.
            const auto* found = near(summary.candidates, start, base, 0.012, 5.2084);
            ASSERT_TRUE(found) << start << " s, " << base << " Hz";
            EXPECT_EQ(found->matchingSymbols, 16);
        }
    }
}

TEST(FT8SyncSearch, SilenceGivesAnEmptyListAndRefusedInputNone)
{
    // 151680 frames (12.64 s) and 60480 frames (5.04 s) are the shortest accepted lengths. Silence
    // is accepted and simply yields no candidates.
    EXPECT_EQ(FT8SyncSearch::search(std::vector<float>(151680, 0.00001f), 12000)->size(), 0u);
    EXPECT_EQ(FT4SyncSearch::search(std::vector<float>(60480, 0.0f), 12000)->size(), 0u);

    // 180000 frames, 15 s at 12000 Hz, with low-level Gaussian noise.
    std::vector<float> noise(180000);
    std::mt19937 random(1);
    std::normal_distribution<float> gauss(0, 0.01f);
    for (float& x : noise)
        x = gauss(random);
    // The span views the noise vector, so the NaN written into it below is also seen through all.
    const std::span<const float> all(noise);
    struct Case {
        const char* name;
        std::span<const float> samples;
        double rate;
        std::optional<StartRange> range;
        bool accepted;
    };
    const Case cases[] = {
        {"12.64 s", all.first(151680), 12000, {}, true},
        {"one frame under 12.64 s", all.first(151679), 12000, {}, false},
        {"rate below 8 kHz", all, 7999, {}, false},
        {"rate not a number", all, nan, {}, false},
        {"range bound not a number", all, 12000, StartRange{0, nan}, false},
        {"range bound infinite", all, 12000, StartRange{-INFINITY, 1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FT8SyncSearch::search(c.samples, c.rate, c.range).has_value(), c.accepted) << c.name;
    // One frame over 15 s at 12000 Hz is refused.
    std::vector<float> tooLong(180001, 0.01f);
    EXPECT_FALSE(FT8SyncSearch::search(tooLong, 12000));

    // FT4 tests no bound for finiteness: a range that is not a number admits no start at all.
    const auto ft4 = FT4SyncSearch::search(all.first(60480), 12000, StartRange{nan, 1});
    ASSERT_TRUE(ft4);
    EXPECT_TRUE(ft4->empty());
    EXPECT_FALSE(FT4SyncSearch::search(all.first(60479), 12000));
    // One frame over 7.5 s is too long for FT4.
    EXPECT_FALSE(FT4SyncSearch::search(std::vector<float>(90001, 0.01f), 12000));

    noise[1000] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(FT8SyncSearch::search(noise, 12000));
    // The FT4 call sees the NaN at index 1000 because its 60480-frame view includes it.
    EXPECT_FALSE(FT4SyncSearch::search(all.first(60480), 12000));
}

TEST(SyncSearchFiles, RefuseSegmentsThatLeaveTooLittleAudio)
{
    test::TemporaryFolder folder;
    const auto path = folder.file("quiet.wav");
    // A silent mono file of 15 s at 12000 Hz.
    test::writeWav(path, {std::vector<float>(12000 * 15, 0.0f)}, 12000);

    const auto silent = WAVSignalAnalyzer::searchFT8Sync(path, 0);
    EXPECT_TRUE(silent.candidates.empty());
    EXPECT_TRUE(WAVSignalAnalyzer::searchFT4Sync(path, 7.5).candidates.empty());

    struct Case {
        const char* name;
        double start;
        bool ft8Refused, ft4Refused;
    };
    // The FT8 search needs 12.64 s after the start and FT4 needs 5.04 s. So 2.64 s leaves 12.36 s,
    // too little for FT8 only, while 9.96 s leaves exactly 5.04 s, which FT4 accepts.
    const Case cases[] = {
        {"negative start", -0.1, true, true},
        {"start not a number", nan, true, true},
        {"start past the end", 15.01, true, true},
        {"12.36 s left", 2.64, true, false},
        {"5 s left", 10, true, true},
        {"exactly 5.04 s left", 9.96, true, false},
    };
    for (const Case& c : cases) {
        // An FT8 segment that is too short is reported as invalidFT8Candidate, while FT4 uses its
        // own invalidFT4SearchSegment.
        if (c.ft8Refused)
            expectRefusal(
                WAVAnalysisError::invalidFT8Candidate,
                [&] { WAVSignalAnalyzer::searchFT8Sync(path, c.start); }, c.name);
        if (c.ft4Refused)
            expectRefusal(
                WAVAnalysisError::invalidFT4SearchSegment,
                [&] { WAVSignalAnalyzer::searchFT4Sync(path, c.start); }, c.name);
        else
            EXPECT_NO_THROW(WAVSignalAnalyzer::searchFT4Sync(path, c.start)) << c.name;
    }

    const auto bad = folder.file("nan.wav");
    std::vector<float> withNaN(12000 * 13, 0.01f);
    withNaN[5] = std::numeric_limits<float>::quiet_NaN();
    // Float32 samples are used because integer WAV formats cannot hold a NaN. A single NaN makes
    // the search throw invalidSamples.
    test::writeWav(bad, {withNaN}, 12000, test::WavSampleFormat::float32);
    expectRefusal(
        WAVAnalysisError::invalidSamples, [&] { WAVSignalAnalyzer::searchFT8Sync(bad, 0); }, "NaN sample");
}

TEST(FT8SyncSearch, ReportsChannelsEarlyStartsAndKeepsToTheRange)
{
    test::TemporaryFolder folder;
    // Channel 2 carries a transmission that began a second before the file; channel 1 one at 2 s.
    auto early = test::ft8Transmission(tonesOf("FT8", 1), -1.0, 900, 0.05);
    early.channel = 2;
    auto later = test::ft8Transmission(tonesOf("FT8", 2), 2.0, 1500, 0.05);
    later.channel = 1;
    test::SignalSpec spec{12000, 15, 2, 0.005, 9};
    const auto path = folder.file("stereo.wav");
    test::writeWav(path, test::renderSignal(spec, {early, later}), 12000);

    const auto summary = WAVSignalAnalyzer::searchFT8Sync(path, 0);
    const auto* a = near(summary.candidates, -1.0, 900, 0.02, 3.125);
    const auto* b = near(summary.candidates, 2.0, 1500, 0.02, 3.125);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->channelNumber, 2);
    EXPECT_EQ(b->channelNumber, 1);

    // The range checks below treat it as half-open: starts of at least 1.5 s and below 2.5 s.
    const auto ranged = WAVSignalAnalyzer::searchFT8Sync(path, 0, StartRange{1.5, 2.5});
    EXPECT_TRUE(near(ranged.candidates, 2.0, 1500, 0.02, 3.125));
    for (const auto& c : ranged.candidates) {
        EXPECT_GE(c.startSeconds, 1.5);
        EXPECT_LT(c.startSeconds, 2.5);
    }

    // The position check keeps the channel that matches more symbols.
    const auto check = WAVSignalAnalyzer::ft8SyncCandidate(path, a->startSeconds + 2, a->baseFrequencyHz);
    // The check reports the start it was given, and 2 s away from the true start fewer than all 21
    // symbols match.
    EXPECT_EQ(check.startSeconds, a->startSeconds + 2);
    EXPECT_LT(check.matchingSymbols, 21);
    const auto onLater = WAVSignalAnalyzer::ft8SyncCandidate(path, 2.0, 1500);
    EXPECT_EQ(onLater.channelNumber, 1);
    EXPECT_EQ(onLater.matchingSymbols, 21);
}

TEST(SyncCandidateFiles, CheckOnePositionOrRefuseIt)
{
    test::TemporaryFolder folder;
    auto sent = test::ft4Transmission(tonesOf("FT4", 2), 1.0, 1000, 0.05);
    sent.channel = 2;
    // 48000 Hz stereo, 13 s long, with the transmission only on channel 2.
    test::SignalSpec spec{48000, 13, 2, 0.0, 1};
    const auto path = folder.file("ft4-stereo.wav");
    test::writeWav(path, test::renderSignal(spec, {sent}), 48000);

    const auto found = WAVSignalAnalyzer::ft4SyncCandidate(path, 1.0, 1000);
    EXPECT_EQ(found.channelNumber, 2);
    EXPECT_EQ(found.matchingSymbols, 16);
    EXPECT_EQ(found.startSeconds, 1.0);

    struct Case {
        const char* name;
        double start, base;
        bool ft8Refused, ft4Refused;
    };
    // With FT4 tones 20.833 Hz apart, 3937.5 Hz puts its top tone at 4000 Hz and is refused, while
    // FT8's top tone from that base is 3981.25 Hz and is accepted. From 3956.25 Hz FT8's top tone
    // reaches 4000 Hz. The start 0.36 s leaves exactly 12.64 s, and 0.37 s leaves too little for
    // FT8.
    const Case cases[] = {
        {"base below 200 Hz", 0, 199.99, true, true},
        {"FT4 top tone at 4 kHz", 0, 3937.5, false, true},
        {"FT8 top tone at 4 kHz", 0, 3956.25, true, true},
        {"12.64 s left", 13 - 12.64, 1000, false, false},
        {"less than 12.64 s left", 13 - 12.63, 1000, true, false},
        {"less than 5.04 s left", 13 - 5.03, 1000, true, true},
        {"negative start", -0.01, 1000, true, true},
    };
    for (const Case& c : cases) {
        if (c.ft8Refused)
            expectRefusal(
                WAVAnalysisError::invalidFT8Candidate,
                [&] { WAVSignalAnalyzer::ft8SyncCandidate(path, c.start, c.base); }, c.name);
        else
            EXPECT_NO_THROW(WAVSignalAnalyzer::ft8SyncCandidate(path, c.start, c.base)) << c.name;
        if (c.ft4Refused)
            expectRefusal(
                WAVAnalysisError::invalidFT4Candidate,
                [&] { WAVSignalAnalyzer::ft4SyncCandidate(path, c.start, c.base); }, c.name);
        else
            EXPECT_NO_THROW(WAVSignalAnalyzer::ft4SyncCandidate(path, c.start, c.base)) << c.name;
    }
}

TEST(FT8SyncSearch, FindsTheReferenceDecodesOfRealRecordings)
{
    // The reference lists give DT from the slot start; a transmission starts 0.5 s + DT into the file.
    int references = 0, found = 0;
    for (const char* name : {"191111_110130", "websdr_test13"}) {
        // VELMO_TEST_DATA_DIR must name the folder that holds the paired .wav and .txt recordings.
        const std::string base = std::string(VELMO_TEST_DATA_DIR) + "/ft8-real/" + name;
        const auto summary = WAVSignalAnalyzer::searchFT8Sync(base + ".wav", 0);
        std::ifstream list(base + ".txt");
        for (std::string line; std::getline(list, line);) {
            std::istringstream fields(line);
            std::string time;
            int snr = 0;
            double dt = 0, frequency = 0;
            // Lines that do not begin with a time, SNR, DT and frequency, such as headers, are
            // skipped.
            if (!(fields >> time >> snr >> dt >> frequency))
                continue;
            ++references;
            // The allowance is wider than on synthetic signals: 0.08 s and 6.25 Hz.
            if (near(summary.candidates, 0.5 + dt, frequency, 0.08, 6.25))
                ++found;
        }
    }
    EXPECT_EQ(references, 18);
    // At least 16 of the 18 reference decodes across both files must be found.
    EXPECT_GE(found, 16);
}

} // namespace
} // namespace velmo
