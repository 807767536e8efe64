/*
 * Drives FT8CandidateBatch::inspect in two ways: from a WAV file rendered with synthetic FT8
 * transmissions and noise, and from FT8ScriptedReader, which replaces the audio with a table of
 * symbol decisions keyed by base frequency. The scripted reader records each position it is asked
 * for. That lets tests check the order of frequency retries, that a failed read is not retried,
 * and that inspection stops at 48 candidates. Other tests check how repeated codewords merge by
 * sync quality, the sync thresholds for parity reconstruction, and the readable and hash-hint
 * views of the resulting summary.
 */
#include "ft8/batch/ft8_candidate_batch.h"

#include "ft8/audio/wav_fixtures.h"
#include "ft8/batch/batch_fixtures.h"
#include "ft8/support/signal_generator.h"
#include "ft8/support/vectors.h"

#include <gtest/gtest.h>

#include <map>

namespace velmo
{
namespace
{

using test::channelCodeword;
using test::ft8TestVectors;

// Builds a sync result with 21 evaluated symbols. Only matchingSymbols and the optional advantage
// vary, because those are what the merge and parity-reconstruction rules compare.
FT8SyncResult ft8CandidateAt(double startSeconds, double baseFrequencyHz, int matchingSymbols = 10,
                             std::optional<double> advantageDB = 2.0)
{
    FT8SyncResult candidate;
    candidate.startSeconds = startSeconds;
    candidate.baseFrequencyHz = baseFrequencyHz;
    candidate.evaluatedSymbols = 21;
    candidate.matchingSymbols = matchingSymbols;
    candidate.meanExpectedAdvantageDB = advantageDB;
    return candidate;
}

// A reader that answers from a table of base frequencies and notes every position asked for.
struct FT8ScriptedReader {
    // Keys are compared exactly, so a key is hit only when a retry frequency equals it bit for
    // bit. The 1.5625 Hz steps used here are exact binary fractions, e.g. 1000 + 3.125 = 1003.125.
    std::map<double, FT8SymbolDecisions> byBase;
    // This is the answer for any frequency not in byBase. If it is left empty the read fails,
    // which is how CountsAndLimits makes its first position unreadable.
    std::optional<FT8SymbolDecisions> otherwise;
    std::vector<FT8SyncResult> asked;

    FT8SymbolReader reader()
    {
        // The lambda captures this, so the script must outlive every call made through the
        // returned reader. asked grows on each call, including calls that return nothing.
        return [this](const FT8SyncResult& position) -> std::optional<FT8SymbolDecisions> {
            asked.push_back(position);
            const auto found = byBase.find(position.baseFrequencyHz);
            if (found != byBase.end())
                return found->second;
            return otherwise;
        };
    }
};

TEST(FT8CandidateBatchTest, SyntheticMessagesDecodeFromTheFile)
{
    struct Case {
        const char* name;
        double signalOffsetHz;
        double noiseRms;
        unsigned seed;
        double expectedOffsetHz;
    };
    // The second signal lies half a tone step above the search's frequency; in this noise only the
    // half-step retry reads it.
    const Case cases[] = {{"at the search's frequency", 0, 0.3, 1, 0},
                          {"half a step off", 3.125, 0.8, 2, 3.125}};
    const auto& vector = ft8TestVectors()[0];
    test::TemporaryFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same path is overwritten in each case, so each inspect reads only the signal written
        // for its own case.
        const auto path = folder.file("signal.wav");
        test::writeWav(
            path,
            test::renderSignal({12000, 15, 1, c.noiseRms, c.seed},
                               {test::ft8Transmission(vector.tones, 0.5, 1000 + c.signalOffsetHz)}),
            12000);
        // The candidate always claims 1000 Hz. In the second case a decode can therefore come only
        // from a retry, which reports the offset and moves the sync frequency to 1003.125.
        const auto summary = FT8CandidateBatch::inspect(path, {ft8CandidateAt(0.5, 1000)});
        EXPECT_EQ(summary.inspectedCount, 1);
        EXPECT_EQ(summary.readFailureCount, 0);
        ASSERT_EQ(summary.readableMessages().size(), 1u);
        const auto& found = summary.validated[0];
        EXPECT_EQ(found.message.text, vector.normalised);
        EXPECT_EQ(found.decode.validatedCodeword, channelCodeword(vector));
        EXPECT_EQ(found.frequencyOffsetHz, c.expectedOffsetHz);
        EXPECT_EQ(found.sync.baseFrequencyHz, 1000 + c.expectedOffsetHz);
        EXPECT_EQ(found.sync.startSeconds, 0.5);
        // frequencyRefinedCount counts decodes that came from a nonzero offset: 1 for the
        // half-step case and 0 for the other.
        EXPECT_EQ(summary.frequencyRefinedCount(), c.expectedOffsetHz != 0 ? 1 : 0);
        EXPECT_FALSE(found.recoveryLabel());
        EXPECT_FALSE(found.recoveryCode());
    }
}

TEST(FT8CandidateBatchTest, CopiesOfOneCodewordWithinOneSymbolMerge)
{
    const auto& vector = ft8TestVectors()[2];
    test::TemporaryFolder folder;
    // 0.1 s and 0.2 s fall on either side of the 0.16 s branch below.
    for (double apart : {0.1, 0.2}) {
        SCOPED_TRACE(apart);
        const auto path = folder.file("copies.wav");
        test::writeWav(path,
                       test::renderSignal({12000, 15, 1, 0.1, 3},
                                          {test::ft8Transmission(vector.tones, 0.5, 1000),
                                           test::ft8Transmission(vector.tones, 0.5 + apart, 1500)}),
                       12000);
        // The second candidate has 12 matching symbols against the first's 10, so when the two
        // merge, the second wins.
        const auto summary = FT8CandidateBatch::inspect(
            path, {ft8CandidateAt(0.5, 1000, 10), ft8CandidateAt(0.5 + apart, 1500, 12)});
        if (apart < 0.16) {
            // The later copy has the better sync and takes the first copy's place.
            ASSERT_EQ(summary.validated.size(), 1u);
            EXPECT_EQ(summary.validated[0].sync.baseFrequencyHz, 1500);
        } else {
            // When the copies do not merge, the results stay in candidate order.
            ASSERT_EQ(summary.validated.size(), 2u);
            EXPECT_EQ(summary.validated[0].sync.baseFrequencyHz, 1000);
            EXPECT_EQ(summary.validated[1].sync.baseFrequencyHz, 1500);
        }
        for (const auto& found : summary.validated)
            EXPECT_EQ(found.message.text, vector.normalised);
    }
}

TEST(FT8CandidateBatchTest, MergeKeepsTheBetterSyncAndOnATieTheFirst)
{
    struct Case {
        const char* name;
        int firstMatches;
        std::optional<double> firstAdvantage;
        int secondMatches;
        std::optional<double> secondAdvantage;
        double keptBase;
    };
    const Case cases[] = {
        {"more matching symbols", 10, 9.0, 11, 1.0, 1100},
        {"fewer matching symbols", 11, 1.0, 10, 9.0, 1000},
        {"equal counts, higher advantage", 10, 3.0, 10, 3.5, 1100},
        {"absent advantage counts as -120 dB", 10, std::nullopt, 10, -100.0, 1100},
        {"complete tie", 10, 3.0, 10, 3.0, 1000},
    };
    // Every read returns this one codeword, so all three candidates decode to the same message and
    // the merge alone decides which one survives.
    const std::string codeword = channelCodeword(ft8TestVectors()[4]);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FT8ScriptedReader script;
        script.otherwise = test::ft8Decisions(codeword);
        // The third candidate, at 2000 Hz with 5 matches and no advantage, shares the first's
        // start and loses to both. So in every case exactly one result remains.
        const auto summary = FT8CandidateBatch::inspect(
            script.reader(), {ft8CandidateAt(1.0, 1000, c.firstMatches, c.firstAdvantage),
                              ft8CandidateAt(1.1, 1100, c.secondMatches, c.secondAdvantage),
                              ft8CandidateAt(1.0, 2000, 5, std::nullopt)});
        ASSERT_EQ(summary.validated.size(), 1u);
        EXPECT_EQ(summary.validated[0].sync.baseFrequencyHz, c.keptBase);
    }
}

TEST(FT8CandidateBatchTest, RetriesStayInsideTheBand)
{
    struct Case {
        double base;
        std::vector<double> expectedBases;
    };
    // Retries go out in rings of 1.5625 Hz, below before above: 1000, then 998.4375, 1001.5625,
    // 996.875 and 1003.125. At 200 Hz the downward retries are dropped, and at 3956.25 Hz the
    // upward ones, leaving three positions each.
    const Case cases[] = {
        {1000, {1000, 998.4375, 1001.5625, 996.875, 1003.125}},
        {200, {200, 201.5625, 203.125}},
        {3956.25, {3956.25, 3954.6875, 3953.125}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        FT8ScriptedReader script;
        // Noise decisions never decode, so every retry is asked for and asked shows the whole
        // sequence. Each retry keeps the candidate's start time.
        script.otherwise = test::ft8NoiseDecisions(5);
        const auto summary = FT8CandidateBatch::inspect(script.reader(), {ft8CandidateAt(2.0, c.base)});
        EXPECT_TRUE(summary.validated.empty());
        EXPECT_EQ(summary.readFailureCount, 0);
        std::vector<double> asked;
        for (const auto& position : script.asked) {
            asked.push_back(position.baseFrequencyHz);
            EXPECT_EQ(position.startSeconds, 2.0);
        }
        EXPECT_EQ(asked, c.expectedBases);
    }
}

TEST(FT8CandidateBatchTest, OnlyTheHalfStepRetryDecodes)
{
    const auto& vector = ft8TestVectors()[6];
    FT8ScriptedReader script;
    script.otherwise = test::ft8NoiseDecisions(9);
    // Only the last retry, at +3.125 Hz, decodes. The four positions asked before it all return
    // noise.
    script.byBase[1003.125] = test::ft8Decisions(channelCodeword(vector));
    const auto summary = FT8CandidateBatch::inspect(script.reader(), {ft8CandidateAt(2.0, 1000)});
    ASSERT_EQ(summary.validated.size(), 1u);
    EXPECT_EQ(summary.validated[0].frequencyOffsetHz, 3.125);
    EXPECT_EQ(summary.validated[0].sync.baseFrequencyHz, 1003.125);
    EXPECT_EQ(summary.validated[0].message.text, vector.normalised);
    EXPECT_EQ(summary.frequencyRefinedCount(), 1);
}

TEST(FT8CandidateBatchTest, ParityReconstructionNeedsStrongSync)
{
    struct Case {
        int matches;
        std::optional<double> advantage;
        bool reconstructs;
    };
    // Reconstruction needs at least 12 matching symbols and an advantage of at least 4 dB. Here 11
    // matches, 3.99 dB and an absent advantage each fall short.
    const Case cases[] = {{16, 4.0, true},  {15, 4.0, true},   {12, 4.0, true},
                          {11, 4.0, false}, {16, 3.99, false}, {16, std::nullopt, false}};
    const auto& vector = ft8TestVectors()[8];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.matches);
        FT8ScriptedReader script;
        // These decisions yield the codeword only through reconstruction, so any result found must
        // come from that path.
        script.otherwise = test::ft8ParityOnlyDecisions(channelCodeword(vector));
        const auto summary =
            FT8CandidateBatch::inspect(script.reader(), {ft8CandidateAt(3.0, 800, c.matches, c.advantage)});
        ASSERT_EQ(summary.validated.size(), c.reconstructs ? 1u : 0u);
        if (c.reconstructs) {
            const auto& found = summary.validated[0];
            EXPECT_TRUE(found.usedParityReconstruction);
            // A zero offset shows that reconstruction happened at the candidate's own frequency,
            // with no retry.
            EXPECT_EQ(found.frequencyOffsetHz, 0);
            EXPECT_EQ(found.message.text, vector.normalised);
            EXPECT_EQ(found.recoveryLabel(), "Parity recovery");
            EXPECT_EQ(found.recoveryCode(), "parity-reconstruction");
        }
    }
}

TEST(FT8CandidateBatchTest, CountsAndLimits)
{
    FT8ScriptedReader script;
    script.otherwise = test::ft8NoiseDecisions(3);
    // An empty candidate list inspects nothing and never calls the reader.
    EXPECT_EQ(FT8CandidateBatch::inspect(script.reader(), {}).inspectedCount, 0);
    EXPECT_TRUE(script.asked.empty());

    // Sixty identical candidates are given, but inspectedCount stops at 48.
    const std::vector<FT8SyncResult> sixty(60, ft8CandidateAt(1.0, 1000, 5));
    EXPECT_EQ(FT8CandidateBatch::inspect(script.reader(), sixty).inspectedCount, 48);

    // An unreadable first position is counted and not retried, even where an offset would read.
    FT8ScriptedReader unreadable;
    // There is no otherwise answer, so the 1000 Hz read returns nothing even though the 1001.5625
    // Hz retry would decode. The strong sync (20 matches, 10 dB) shows this holds even for a
    // candidate that passes the reconstruction thresholds.
    unreadable.byBase[1001.5625] = test::ft8Decisions(channelCodeword(ft8TestVectors()[0]));
    const auto summary =
        FT8CandidateBatch::inspect(unreadable.reader(), {ft8CandidateAt(1.0, 1000, 20, 10.0)});
    EXPECT_EQ(summary.readFailureCount, 1);
    EXPECT_EQ(unreadable.asked.size(), 1u);
    EXPECT_TRUE(summary.validated.empty());
}

TEST(FT8CandidateBatchTest, UnreadableMessagesStayOutOfTheReadableList)
{
    FT8ScriptedReader script;
    script.byBase[1000] = test::ft8Decisions(channelCodeword(ft8TestVectors()[60])); // 22-bit hashed call
    script.byBase[1200] = test::ft8Decisions(channelCodeword(ft8TestVectors()[0]));
    const auto summary =
        FT8CandidateBatch::inspect(script.reader(), {ft8CandidateAt(1, 1000), ft8CandidateAt(1, 1200)});
    ASSERT_EQ(summary.validated.size(), 2u);
    // The hashed-call message is still validated and kept in order. Its unpack status marks it
    // unsupported, so readableMessages leaves it out.
    EXPECT_EQ(summary.validated[0].message.status, FT8MessageUnpackStatus::unsupportedFields);
    const auto readable = summary.readableMessages();
    ASSERT_EQ(readable.size(), 1u);
    EXPECT_EQ(readable[0].message.text, "CQ K1ABC FN42");
}

TEST(FT8CandidateBatchTest, HashedCallsGetHintsFromTheBatch)
{
    FT8ScriptedReader script;
    script.byBase[1000] = test::ft8Decisions(channelCodeword(ft8TestVectors()[72])); // PJ4/K1ABC <W9XYZ>
    script.byBase[1200] = test::ft8Decisions(channelCodeword(ft8TestVectors()[2]));  // K1ABC W9XYZ EN37
    const auto summary =
        FT8CandidateBatch::inspect(script.reader(), {ft8CandidateAt(1, 1000), ft8CandidateAt(1, 1200)});
    ASSERT_EQ(summary.validated.size(), 2u);
    // The first message carries a hashed call, and the second, from the same batch, names W9XYZ in
    // full. So the first gets a possible match while its text keeps the placeholder.
    EXPECT_EQ(summary.validated[0].hashMatch, FT8HashMatch::possible("W9XYZ"));
    EXPECT_EQ(summary.validated[0].message.text, "PJ4/K1ABC <...>");
    EXPECT_EQ(summary.validated[1].hashMatch, FT8HashMatch::none());
    EXPECT_EQ(summary.possibleHashMatchCount(), 1);
    EXPECT_EQ(summary.hashCollisionCount(), 0);
}

} // namespace
} // namespace velmo
