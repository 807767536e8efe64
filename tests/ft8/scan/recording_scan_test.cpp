/*
 * Writes synthetic FT8 and FT4 WAV recordings into a temporary folder from the shared test
 * vectors, then checks whole-recording scans against them. The checks cover the planned section
 * count, one progress call per section as (done, total), decodes in section order, cancellation
 * looked at between sections, refusal of recordings too short for one transmission, high sample
 * rates one frame short of another section, and a NaN sample that ends the scan at its section
 * while keeping the sections before it.
 */
#include "ft8/scan/ft4_recording_scan.h"
#include "ft8/scan/ft8_recording_scan.h"

#include "ft8/audio/wav_fixtures.h"
#include "ft8/support/signal_generator.h"
#include "ft8/support/vectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace velmo
{
namespace
{

using Progress = std::vector<std::pair<int, int>>;

const test::FT8TestVector& vectorOf(const std::string& mode, size_t index)
{
    // Counts only vectors of the asked mode; `seen` rises only when the mode matches, because of
    // the short-circuit. For example, "FT4" index 1 skips every FT8 vector and the first FT4 one.
    // Throws out_of_range when the mode has too few vectors.
    size_t seen = 0;
    for (const auto& vector : test::ft8TestVectors())
        if (vector.mode == mode && seen++ == index)
            return vector;
    throw std::out_of_range("no such vector");
}

// An FT8 recording with one message in each 15-second section, starting half a second into it.
std::filesystem::path ft8Recording(const test::TemporaryFolder& folder, double seconds, int messages,
                                   test::WavSampleFormat format = test::WavSampleFormat::pcm16,
                                   double nanAtSeconds = -1)
{
    // Message i uses FT8 vector i at 1000 Hz and starts at 15·i + 0.5 s, so two messages start at
    // 0.5 s and 15.5 s, one in each section. With zero messages only the rendered signal without
    // transmissions is written.
    std::vector<test::ToneTransmission> sent;
    for (int i = 0; i < messages; ++i)
        sent.push_back(
            test::ft8Transmission(vectorOf("FT8", static_cast<size_t>(i)).tones, 15.0 * i + 0.5, 1000));
    auto channels = test::renderSignal({12000, seconds, 1, 0.02, 5}, sent);
    // The index is seconds × 12000 into channel 0: 20 s puts the NaN at sample 240000, inside the
    // second FT8 section. The tests that pass a time ask for float32 samples.
    if (nanAtSeconds >= 0)
        channels[0][static_cast<size_t>(nanAtSeconds * 12000)] = std::numeric_limits<float>::quiet_NaN();
    const auto path = folder.file("ft8.wav");
    test::writeWav(path, channels, 12000, format);
    return path;
}

std::filesystem::path ft4Recording(const test::TemporaryFolder& folder, double seconds,
                                   test::WavSampleFormat format = test::WavSampleFormat::pcm16,
                                   double nanAtSeconds = -1)
{
    // One FT4 message, vector 0, at 0.5 s and 1200 Hz.
    auto channels = test::renderSignal({12000, seconds, 1, 0.02, 6},
                                       {test::ft4Transmission(vectorOf("FT4", 0).tones, 0.5, 1200)});
    if (nanAtSeconds >= 0)
        channels[0][static_cast<size_t>(nanAtSeconds * 12000)] = std::numeric_limits<float>::quiet_NaN();
    const auto path = folder.file("ft4.wav");
    test::writeWav(path, channels, 12000, format);
    return path;
}

// A missing text becomes "" so positions stay aligned with `found`.
std::vector<std::string> texts(const std::vector<FT8ValidatedCandidate>& found)
{
    std::vector<std::string> out;
    for (const auto& c : found)
        out.push_back(c.message.text.value_or(""));
    return out;
}

TEST(FT8RecordingScanTest, ScansEverySectionInOrderAndReportsEach)
{
    test::TemporaryFolder folder;
    const auto path = ft8Recording(folder, 30, 2);
    FT8ScanCancellation token;
    Progress progress;
    const auto result =
        FT8RecordingScan::scan(path, token, {}, [&](int n, int m) { progress.emplace_back(n, m); });
    EXPECT_EQ(result.totalSegments, 2);
    EXPECT_TRUE(result.completed);
    EXPECT_FALSE(result.failure);
    // Progress is 1-based and carries the planned total, once per section.
    EXPECT_EQ(progress, (Progress{{1, 2}, {2, 2}}));
    ASSERT_EQ(result.segments.size(), 2u);
    // The second FT8 section starts 15 s in.
    EXPECT_EQ(result.segments[1].search.segmentStartSeconds, 15);
    EXPECT_EQ(texts(result.readableMessages()),
              (std::vector<std::string>{vectorOf("FT8", 0).normalised, vectorOf("FT8", 1).normalised}));
    // For FT8 the timing candidate count is the sum of each section's inspected count.
    EXPECT_EQ(result.timingCandidateCount(),
              result.segments[0].batch.inspectedCount + result.segments[1].batch.inspectedCount);
    EXPECT_EQ(result.readFailureCount(), 0);
}

TEST(FT8RecordingScanTest, CancellationKeepsTheSectionsFinished)
{
    test::TemporaryFolder folder;
    const auto path = ft8Recording(folder, 30, 2);
    struct Case {
        const char* name;
        int cancelDuring; // the section under way when the token is cancelled; 0 = before the call
        size_t segments;
        bool completed;
    };
    // Cancelling during the last section still counts as completed, because no section is left for
    // the token to stop.
    const Case cases[] = {
        {"before the call", 0, 0, false},
        {"during the first section", 1, 1, false},
        {"during the last section", 2, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FT8ScanCancellation token;
        if (c.cancelDuring == 0)
            token.cancel();
        Progress progress;
        const auto result = FT8RecordingScan::scan(path, token, {}, [&](int n, int m) {
            progress.emplace_back(n, m);
            // As late as a cancel can come in section n: the scan looks at the token only before a section.
            if (n == c.cancelDuring)
                token.cancel();
        });
        EXPECT_EQ(result.totalSegments, 2);
        EXPECT_EQ(result.completed, c.completed);
        EXPECT_FALSE(result.failure);
        // One progress call per kept section, so the count equals the sections kept.
        EXPECT_EQ(progress.size(), c.segments);
        if (c.segments == 0) {
            EXPECT_TRUE(result.readableMessages().empty());
            EXPECT_EQ(result.timingCandidateCount(), 0);
        } else {
            // When any section is kept, the first readable message is section one's.
            EXPECT_EQ(texts(result.readableMessages()).front(), vectorOf("FT8", 0).normalised);
        }
        ASSERT_EQ(result.segments.size(), c.segments);
    }
}

TEST(FT4RecordingScanTest, ScansSectionsAndCountsSyncCandidates)
{
    test::TemporaryFolder folder;
    // 12.54 s plans two FT4 sections, at 0 and 7.5 s.
    const auto path = ft4Recording(folder, 12.54);
    FT4ScanCancellation token;
    Progress progress;
    const auto result =
        FT4RecordingScan::scan(path, token, {}, [&](int n, int m) { progress.emplace_back(n, m); });
    EXPECT_EQ(result.totalSegments, 2);
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(progress, (Progress{{1, 2}, {2, 2}}));
    ASSERT_EQ(result.readableMessages().size(), 1u);
    EXPECT_EQ(result.readableMessages()[0].message()->text, vectorOf("FT4", 0).normalised);
    // For FT4 the timing candidate count sums each section's search candidates, not a batch
    // inspected count as for FT8.
    EXPECT_EQ(result.timingCandidateCount(), static_cast<int>(result.segments[0].search.candidates.size() +
                                                              result.segments[1].search.candidates.size()));

    FT4ScanCancellation stopped;
    stopped.cancel();
    // Cancelled beforehand, the scan still plans its two sections but must scan none and never
    // call progress.
    const auto none = FT4RecordingScan::scan(path, stopped, {}, [&](int, int) { ADD_FAILURE(); });
    EXPECT_EQ(none.totalSegments, 2);
    EXPECT_TRUE(none.segments.empty());
    EXPECT_FALSE(none.completed);
}

TEST(RecordingScanTest, RecordingShorterThanOneTransmissionIsRefused)
{
    test::TemporaryFolder folder;
    FT8ScanCancellation ft8Token;
    FT4ScanCancellation ft4Token;
    try {
        // 12.63 s is too short for one FT8 transmission, so the scan throws instead of returning
        // an empty result; 12.64 s gives one section.
        FT8RecordingScan::scan(ft8Recording(folder, 12.63, 0), ft8Token, {}, {});
        ADD_FAILURE() << "FT8 scan of 12.63 s";
    } catch (const WAVAnalysisFailure& failure) {
        EXPECT_EQ(failure.error(), WAVAnalysisError::invalidFT8Candidate);
    }
    try {
        // The FT4 limit lies between 5.03 s and 5.04 s.
        FT4RecordingScan::scan(ft4Recording(folder, 5.03), ft4Token, {}, {});
        ADD_FAILURE() << "FT4 scan of 5.03 s";
    } catch (const WAVAnalysisFailure& failure) {
        EXPECT_EQ(failure.error(), WAVAnalysisError::invalidFT4Candidate);
    }
    EXPECT_EQ(FT8RecordingScan::scan(ft8Recording(folder, 12.64, 0), ft8Token, {}, {}).totalSegments, 1);
}

// Above 100 kHz a last section can fall one frame short of a transmission; it must not be planned.
TEST(RecordingScanTest, HighRateRecordingOneFrameShortOfAnotherSectionScansCompletely)
{
    test::TemporaryFolder folder;
    struct Case {
        const char* mode;
        double seconds;
    };
    for (const Case& c : {Case{"FT8", 27.639995}, Case{"FT4", 12.539995}}) {
        SCOPED_TRACE(c.mode);
        // 27.639995 × 192000 = 5306879.04, truncated to 5306879 frames, one short of 27.64 s
        // (5306880). For FT4, 12.539995 gives 2407679, one short of 2407680.
        const auto frames = static_cast<size_t>(c.seconds * 192000);
        const auto path = folder.file("silent.wav");
        test::writeWav(path, {std::vector<float>(frames, 0.0f)}, 192000);
        if (std::string(c.mode) == "FT8") {
            FT8ScanCancellation token;
            const auto result = FT8RecordingScan::scan(path, token, {}, {});
            EXPECT_EQ(result.totalSegments, 1);
            EXPECT_TRUE(result.completed);
            EXPECT_FALSE(result.failure);
        } else {
            FT4ScanCancellation token;
            const auto result = FT4RecordingScan::scan(path, token, {}, {});
            EXPECT_EQ(result.totalSegments, 1);
            EXPECT_TRUE(result.completed);
            EXPECT_FALSE(result.failure);
        }
    }
}

TEST(RecordingScanTest, FailedSectionKeepsTheSectionsBeforeIt)
{
    test::TemporaryFolder folder;
    FT8ScanCancellation ft8Token;
    Progress progress;
    // The NaN at 20 s lies in the second section, so the first is scanned and kept, progress stops
    // at (1, 2), and the failure is recorded on the result instead of thrown.
    const auto ft8 = FT8RecordingScan::scan(ft8Recording(folder, 30, 1, test::WavSampleFormat::float32, 20),
                                            ft8Token, {}, [&](int n, int m) { progress.emplace_back(n, m); });
    EXPECT_EQ(ft8.totalSegments, 2);
    EXPECT_FALSE(ft8.completed);
    EXPECT_EQ(progress, (Progress{{1, 2}}));
    EXPECT_EQ(texts(ft8.readableMessages()), std::vector<std::string>{vectorOf("FT8", 0).normalised});
    ASSERT_TRUE(ft8.failure);
    EXPECT_EQ(ft8.failure->error, WAVAnalysisError::invalidSamples);
    // The stored description is the standard text for the error.
    EXPECT_EQ(ft8.failure->description, errorDescription(WAVAnalysisError::invalidSamples));

    FT4ScanCancellation ft4Token;
    // At 10 s the NaN falls in the second FT4 section, which starts at 7.5 s.
    const auto ft4 = FT4RecordingScan::scan(ft4Recording(folder, 12.54, test::WavSampleFormat::float32, 10),
                                            ft4Token, {}, {});
    EXPECT_FALSE(ft4.completed);
    EXPECT_EQ(ft4.segments.size(), 1u);
    EXPECT_EQ(ft4.readableMessages().size(), 1u);
    ASSERT_TRUE(ft4.failure);
    EXPECT_EQ(ft4.failure->error, WAVAnalysisError::invalidSamples);
}

} // namespace
} // namespace velmo
