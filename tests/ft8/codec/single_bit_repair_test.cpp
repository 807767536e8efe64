/*
 * Tests FT8SingleBitRepair::inspect on codeword strings of '0' and '1' characters built from the
 * shared test vectors. A codeword with one bit flipped must report that position and give back the
 * original codeword. An untouched codeword reports alreadyValid, and two flips find no candidate.
 * A '?' makes repair unavailable, and an input of the wrong length or with a non-bit character
 * gives an empty result.
 */
#include "ft8/codec/single_bit_repair.h"
#include "ft8/support/vectors.h"

#include <gtest/gtest.h>

namespace velmo
{
namespace
{

using RepairStatus = FT8SingleBitRepairStatus;

// Only ever called on '0' or '1'; any other character would come back as '0'.
char flippedBit(char c)
{
    return c == '0' ? '1' : '0';
}

TEST(FT8SingleBitRepairTest, FindsTheOneFlippedBit)
{
    const std::string codeword = test::channelCodeword(test::ft8TestVectors()[0]);
    // The positions run from the first bit to 173 and include 91, which the tables test names as
    // the first parity bit.
    for (int k : {0, 76, 80, 91, 173}) {
        SCOPED_TRACE(k);
        std::string raw = codeword;
        raw[k] = flippedBit(raw[k]);
        const auto result = FT8SingleBitRepair::inspect(raw);
        ASSERT_TRUE(result);
        // The fields are status, the flipped index, the repaired codeword and a candidate count of
        // 1.
        EXPECT_EQ(*result, (FT8SingleBitRepairResult{RepairStatus::uniqueCandidate, k, codeword, 1}));
    }
}

TEST(FT8SingleBitRepairTest, OtherOutcomes)
{
    const std::string codeword = test::channelCodeword(test::ft8TestVectors()[1]);
    std::string twoFlips = codeword;
    twoFlips[5] = flippedBit(twoFlips[5]);
    twoFlips[130] = flippedBit(twoFlips[130]);
    std::string unmeasured = codeword;
    unmeasured[100] = '?';

    EXPECT_EQ(FT8SingleBitRepair::inspect(codeword),
              (FT8SingleBitRepairResult{RepairStatus::alreadyValid, std::nullopt, codeword, 1}));
    EXPECT_EQ(FT8SingleBitRepair::inspect(twoFlips),
              (FT8SingleBitRepairResult{RepairStatus::noCandidate, std::nullopt, std::nullopt, 0}));
    EXPECT_EQ(FT8SingleBitRepair::inspect(unmeasured),
              (FT8SingleBitRepairResult{RepairStatus::unavailable, std::nullopt, std::nullopt, 0}));
    // One character short, then the right length again but ending in a space.
    EXPECT_FALSE(FT8SingleBitRepair::inspect(codeword.substr(1)));
    EXPECT_FALSE(FT8SingleBitRepair::inspect(codeword.substr(1) + " "));
}

} // namespace
} // namespace velmo
