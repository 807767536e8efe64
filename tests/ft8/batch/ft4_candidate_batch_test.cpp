/*
 * Tests FT4CandidateInspector, which validates a candidate's raw codeword, tries an LDPC
 * correction when that fails, and unpacks the message; and FT4CandidateBatch, which reads symbols
 * for each candidate from a file or a reader function, retries shifted positions when the first
 * read does not decode, and summarises counts. ScriptedReader stands in front of the batch so each
 * test can decide which position decodes and record every position asked for, in order.
 */
#include "ft8/batch/ft4_candidate_batch.h"

#include "ft8/audio/wav_fixtures.h"
#include "ft8/batch/batch_fixtures.h"
#include "ft8/support/signal_generator.h"
#include "ft8/support/vectors.h"

#include <gtest/gtest.h>

#include <utility>

namespace velmo
{
namespace
{

using test::channelCodeword;
using test::ft8TestVectors;

FT4SyncResult candidateAt(double startSeconds, double baseFrequencyHz)
{
    // Every candidate here uses channel 1 with the same remaining fields; only time and base
    // frequency vary.
    return FT4SyncResult{startSeconds, baseFrequencyHz, 1, 16, 12, 3.0};
}

// A reader that answers one position with `decisions`, every other readable position with noise, and
// notes the positions asked for.
struct ScriptedReader {
    // Compared with exact double equality, so a scripted retry must produce the very same values,
    // e.g. 1.0 + 0.012.
    std::optional<std::pair<double, double>> decodablePosition; // start, base
    FT4SymbolDecisions decisions;
    bool othersReadable = true;
    std::vector<std::pair<double, double>> asked;

    // The lambda captures this, so the ScriptedReader must outlive and stay at the same address as
    // the reader it hands out.
    FT4SymbolReader reader()
    {
        return [this](const FT4SyncResult& p) -> std::optional<FT4SymbolDecisions> {
            asked.emplace_back(p.startSeconds, p.baseFrequencyHz);
            if (decodablePosition == std::pair(p.startSeconds, p.baseFrequencyHz))
                return decisions;
            if (!othersReadable)
                return std::nullopt;
            // The seed is the count of reads so far, so each noisy read gets different bits.
            return test::ft4NoiseDecisions(static_cast<unsigned>(asked.size()));
        };
    }
};

TEST(FT4CandidateInspectorTest, ValidatesCorrectsOrGivesUp)
{
    const auto& vector = ft8TestVectors()[1]; // FT4 CQ K1ABC FN42
    const std::string codeword = channelCodeword(vector);

    const auto valid = FT4CandidateInspector::inspect(test::ft4Decisions(codeword));
    ASSERT_TRUE(valid);
    EXPECT_FALSE(valid->correction);
    ASSERT_TRUE(valid->acceptedValidation);
    EXPECT_EQ(valid->acceptedValidation->validatedSourceBits, valid->rawValidation.validatedSourceBits);
    ASSERT_TRUE(valid->message);
    EXPECT_EQ(valid->message->text, vector.normalised);
    EXPECT_FALSE(valid->acceptedAfterCorrection());

    auto damaged = test::ft4Decisions(codeword);
    for (int k : {3, 50, 100, 150}) {
        // Each flipped bit keeps a weak eighth of its evidence pointing the wrong way: 8 dB for a
        // '1' becomes +1 dB.
        damaged.rawChannelBits[k] = damaged.rawChannelBits[k] == '0' ? '1' : '0';
        damaged.bitEvidenceDB[k] = -damaged.bitEvidenceDB[k] / 8;
    }
    const auto corrected = FT4CandidateInspector::inspect(damaged);
    ASSERT_TRUE(corrected);
    ASSERT_TRUE(corrected->correction);
    EXPECT_EQ(corrected->correction->validatedCodeword, codeword);
    EXPECT_FALSE(corrected->rawValidation.codewordValidated());
    EXPECT_TRUE(corrected->acceptedAfterCorrection());
    EXPECT_EQ(corrected->message->text, vector.normalised);

    // Noise still runs the correction, which reports noCandidate, so no message is accepted.
    const auto noise = FT4CandidateInspector::inspect(test::ft4NoiseDecisions(4));
    ASSERT_TRUE(noise);
    ASSERT_TRUE(noise->correction);
    EXPECT_EQ(noise->correction->status, FT8LDPCDecodeStatus::noCandidate);
    EXPECT_FALSE(noise->acceptedValidation);
    EXPECT_FALSE(noise->message);
    EXPECT_FALSE(noise->acceptedAfterCorrection());

    auto malformed = test::ft4Decisions(codeword);
    // A character other than '0' or '1' makes inspect return nothing at all.
    malformed.rawChannelBits[7] = 'x';
    EXPECT_FALSE(FT4CandidateInspector::inspect(malformed));
}

TEST(FT4CandidateBatchTest, SyntheticMessagesDecodeFromTheFile)
{
    struct Case {
        const char* name;
        double signalDelaySeconds;
        double signalOffsetHz;
        double noiseRms;
        double expectedTimingOffset;
    };
    // Half a symbol late the raw position fails in this noise; the quarter-symbol retry reads it.
    const Case cases[] = {{"at the search's position", 0, 0, 0.2, 0},
                          {"half a symbol late and 3.125 Hz up", 0.024, 3.125, 0.4, 0.012}};
    const auto& vector = ft8TestVectors()[3]; // FT4 K1ABC W9XYZ EN37
    test::TemporaryFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file.
        const auto path = folder.file("ft4.wav");
        test::writeWav(path,
                       test::renderSignal({12000, 7.5, 1, c.noiseRms, 1},
                                          {test::ft4Transmission(vector.tones, 0.5 + c.signalDelaySeconds,
                                                                 1200 + c.signalOffsetHz)}),
                       12000);
        const auto summary = FT4CandidateBatch::inspect(path, {candidateAt(0.5, 1200)});
        EXPECT_EQ(summary.inspectedCount, 1);
        EXPECT_EQ(summary.readFailureCount, 0);
        ASSERT_EQ(summary.readableMessages().size(), 1u);
        const auto& found = summary.validated[0];
        EXPECT_EQ(found.message()->text, vector.normalised);
        // The 3.125 Hz error needs no frequency retry here: only the 0.012 s timing retry is
        // applied and frequencyOffsetHz stays 0.
        EXPECT_EQ(found.timingOffsetSeconds, c.expectedTimingOffset);
        EXPECT_EQ(found.frequencyOffsetHz, 0);
        EXPECT_EQ(found.sync.startSeconds, 0.5 + c.expectedTimingOffset);
        EXPECT_EQ(found.sync.baseFrequencyHz, 1200);
    }
}

TEST(FT4CandidateBatchTest, RetriesShiftTimeFirstThenFrequency)
{
    ScriptedReader script;
    script.decodablePosition = {1.0 + 0.012, 800 - 3.125};
    script.decisions = test::ft4Decisions(channelCodeword(ft8TestVectors()[5]));
    const auto summary = FT4CandidateBatch::inspect(script.reader(), {candidateAt(1.0, 800)});
    ASSERT_EQ(script.asked.size(), 21u); // the last retry decodes
    // The first retry moves time alone by −0.006 s; the second keeps that time and adds 1.5625 Hz.
    EXPECT_EQ(script.asked[1], std::pair(1.0 - 0.006, 800.0));
    EXPECT_EQ(script.asked[2], std::pair(1.0 - 0.006, 801.5625));
    ASSERT_EQ(summary.validated.size(), 1u);
    const auto& found = summary.validated[0];
    EXPECT_EQ(found.timingOffsetSeconds, 0.012);
    EXPECT_EQ(found.frequencyOffsetHz, -3.125);
    EXPECT_EQ(found.sync.startSeconds, 1.012);
    EXPECT_EQ(found.sync.baseFrequencyHz, 796.875);
    EXPECT_TRUE(found.wasRefined());
    EXPECT_EQ(summary.refinedCount(), 1);
    EXPECT_EQ(summary.correctedCount(), 0);
}

TEST(FT4CandidateBatchTest, RetriesStayInsideTheFileAndTheBand)
{
    struct Case {
        double start;
        double base;
        size_t retries;
    };
    // Negative starts and tones below 200 Hz or reaching 4 kHz are skipped.
    const Case cases[] = {
        {1.0, 1000, 20}, {0.005, 1000, 10}, {1.0, 200, 12}, {1.0, 3936.25, 12}, {0.005, 200, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " s, " << c.base << " Hz");
        ScriptedReader script;
        const auto summary = FT4CandidateBatch::inspect(script.reader(), {candidateAt(c.start, c.base)});
        EXPECT_TRUE(summary.validated.empty());
        EXPECT_EQ(summary.readFailureCount, 0);
        EXPECT_EQ(script.asked.size(), 1 + c.retries);
        for (const auto& [start, base] : script.asked) {
            EXPECT_GE(start, 0);
            EXPECT_GE(base, 200);
            // 3 × 12,000 / 576 = 62.5 Hz, the span from the base to the highest tone.
            EXPECT_LT(base + 3 * 12000.0 / 576, 4000);
        }
    }
}

TEST(FT4CandidateBatchTest, CountsLimitsAndNoMerging)
{
    ScriptedReader unreadable;
    unreadable.othersReadable = false;
    const auto failed = FT4CandidateBatch::inspect(unreadable.reader(), {candidateAt(1, 1000)});
    // A first read that returns nothing counts as a read failure and is not retried.
    EXPECT_EQ(failed.readFailureCount, 1);
    EXPECT_EQ(unreadable.asked.size(), 1u);

    ScriptedReader script;
    EXPECT_EQ(FT4CandidateBatch::inspect(script.reader(), {}).inspectedCount, 0);
    // Thirty candidates are accepted but only 24 inspected.
    EXPECT_EQ(
        FT4CandidateBatch::inspect(script.reader(), std::vector(30, candidateAt(1, 1000))).inspectedCount,
        24);

    const FT4SymbolReader same = [](const FT4SyncResult&) {
        return std::optional(test::ft4Decisions(channelCodeword(ft8TestVectors()[7])));
    };
    // Two candidates 0.01 s apart decoding the same message stay as two validated entries.
    const auto twice = FT4CandidateBatch::inspect(same, {candidateAt(1, 1000), candidateAt(1.01, 1000)});
    EXPECT_EQ(twice.validated.size(), 2u);
    EXPECT_EQ(twice.readableMessages().size(), 2u);
}

TEST(FT4CandidateBatchTest, UnreadableMessagesStayOutOfTheReadableList)
{
    const FT4SymbolReader hashed = [](const FT4SyncResult&) {
        return std::optional(test::ft4Decisions(channelCodeword(ft8TestVectors()[61]))); // 22-bit hashed call
    };
    const auto summary = FT4CandidateBatch::inspect(hashed, {candidateAt(1, 1000)});
    ASSERT_EQ(summary.validated.size(), 1u);
    // The message validates but unpacks as unsupportedFields, so it counts as validated without
    // being readable.
    EXPECT_EQ(summary.validated[0].message()->status, FT8MessageUnpackStatus::unsupportedFields);
    EXPECT_TRUE(summary.readableMessages().empty());
}

} // namespace
} // namespace velmo
