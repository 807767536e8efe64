/*
 * Tests chooseFT8Interferers, which picks decoded FT8 signals to subtract before a second pass. A
 * decode with strong sync counts as a near interferer only when an undecoded sync candidate with
 * enough matching symbols lies close to it in frequency and time. Very strong decodes follow,
 * skipping codewords already chosen. The thresholds are probed on both sides of each limit.
 */
#include "ft8/scan/ft8_overlap_interferers.h"

#include <gtest/gtest.h>

namespace velmo
{
namespace
{

// channel 1; the defaults give 12 matching symbols and an advantage of 3.
FT8SyncResult candidate(double start, double base, int matching = 12, double advantage = 3)
{
    return {start, base, 1, 21, matching, advantage};
}

FT8ValidatedCandidate decoded(const FT8SyncResult& sync, char codewordMark)
{
    FT8ValidatedCandidate v;
    v.sync = sync;
    v.decode.status = FT8LDPCDecodeStatus::validated;
    // Codewords differ only in their last character, so equal marks mean a repeated codeword.
    v.decode.validatedCodeword = std::string(173, '0') + codewordMark;
    v.message = {FT8MessageUnpackStatus::standard, 1, std::nullopt, std::string("MSG ") + codewordMark};
    return v;
}

std::vector<double> bases(const std::vector<FT8ValidatedCandidate>& chosen)
{
    std::vector<double> out;
    for (const auto& c : chosen)
        out.push_back(c.sync.baseFrequencyHz);
    return out;
}

TEST(FT8OverlapInterferersTest, NearInterfererNeedsAnUndecodedNeighbour)
{
    struct Case {
        const char* name;
        FT8SyncResult neighbour;
        bool chosen;
    };
    const Case cases[] = {
        {"3.125 Hz away", candidate(1.1, 1003.125), true},
        {"12.5 Hz away", candidate(1.2, 987.5), true},
        {"12.6 Hz away", candidate(1.0, 1012.6), false},
        {"0.4 s away", candidate(1.4, 1006.25), true},
        {"0.41 s away", candidate(1.41, 1006.25), false},
        {"too few matching symbols", candidate(1.2, 1006.25, 9), false},
        // Within 3.125 Hz and 0.08 s of a decode: that candidate decoded, so it is no reason.
        {"the decode itself", candidate(0.92, 1003.125), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto strong = decoded(candidate(1.0, 1000, 15, 6), 'a');
        const FT8SyncSearchSummary search{0, 15, {strong.sync, c.neighbour}};
        const FT8CandidateBatchSummary initial{2, 0, {strong}};
        EXPECT_EQ(chooseFT8Interferers(search, initial, 0).size(), c.chosen ? 1u : 0u);
    }

    // Weak sync, or a start before the segment, never makes an interferer.
    for (const auto& sync :
         {candidate(1.0, 1000, 14, 6), candidate(1.0, 1000, 15, 5.9), candidate(14.9, 1000, 15, 6)}) {
        const auto strong = decoded(sync, 'a');
        const FT8SyncSearchSummary search{15, 15, {strong.sync, candidate(sync.startSeconds + 0.2, 1006.25)}};
        EXPECT_TRUE(chooseFT8Interferers(search, {2, 0, {strong}}, 15).empty());
    }
}

TEST(FT8OverlapInterferersTest, TwoNearThenVeryStrongUpToFour)
{
    std::vector<FT8ValidatedCandidate> decodes;
    std::vector<FT8SyncResult> found;
    // Three near interferers, each with its own undecoded neighbour.
    for (int i = 0; i < 3; ++i) {
        // Three near interferers at 500, 800 and 1100 Hz, each with a neighbour 6.25 Hz above and
        // 0.2 s later.
        decodes.push_back(decoded(candidate(1.0, 500 + 300 * i, 16, 8), static_cast<char>('a' + i)));
        found.push_back(candidate(1.2, 506.25 + 300 * i));
    }
    // Very strong decodes; the one repeating a chosen codeword is skipped.
    decodes.push_back(decoded(candidate(2.0, 2000, 21, 25), 'a'));
    decodes.push_back(decoded(candidate(2.0, 2200, 21, 20), 'x'));
    decodes.push_back(decoded(candidate(2.0, 2400, 21, 19.9), 'y'));
    decodes.push_back(decoded(candidate(2.0, 2600, 21, 30), 'z'));
    decodes.push_back(decoded(candidate(2.0, 2800, 21, 30), 'w'));
    for (const auto& d : decodes)
        found.push_back(d.sync);

    const auto chosen = chooseFT8Interferers({0, 15, found}, {static_cast<int>(found.size()), 0, decodes}, 0);
    // Only two near ones are taken. 2000 repeats codeword 'a', and 2400's 19.9 misses the 20 that
    // 2200 meets. 2800 is left out once four are chosen.
    EXPECT_EQ(bases(chosen), (std::vector<double>{500, 800, 2200, 2600}));
}

} // namespace
} // namespace velmo
