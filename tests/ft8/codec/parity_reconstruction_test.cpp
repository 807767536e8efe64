/*
 * Tests FT8LDPCDecoder::reconstructFromParity, which rebuilds a codeword from the received parity
 * bits, positions 91 to 173, whatever the information bits 0 to 90 read. It returns the same
 * result type as decode, with 0 iterations, or nullopt when it refuses. The cases show refusal for
 * unmeasured parity, too few strong parity bits, more than 32 changed measured bits, evidence
 * leaning against the rebuilt codeword, and a second candidate scoring close to the first.
 */
#include "ft8/codec/ldpc_decoder.h"
#include "ft8/support/vectors.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmo
{
namespace
{

using test::channelCodeword;
using test::ft8TestVectors;

char flipped(char c)
{
    return c == '0' ? '1' : '0';
}

// Strong parity evidence, weak information evidence, all pointing at the codeword.
std::vector<double> evidenceFor(const std::string& codeword)
{
    std::vector<double> evidence;
    for (size_t k = 0; k < codeword.size(); ++k) {
        // Parity at strength 6 and information at 2, so the parity dominates unless a test changes
        // it.
        const double magnitude = k >= 91 ? 6.0 : 2.0;
        evidence.push_back(codeword[k] == '1' ? -magnitude : magnitude);
    }
    return evidence;
}

TEST(FT8ParityReconstructionTest, RecoversFromRightParityWhateverTheInformationBits)
{
    const std::string codeword = channelCodeword(ft8TestVectors()[0]);
    std::string raw = codeword;
    // Flips bits 0, 5, ..., 90, which is 19 information bits, the changed count expected below.
    for (int k = 0; k < 91; k += 5)
        raw[k] = flipped(raw[k]);
    const auto result = FT8LDPCDecoder::reconstructFromParity(raw, evidenceFor(codeword));
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (FT8LDPCDecodeResult{FT8LDPCDecodeStatus::validated, 0, 19, 0, codeword}));
}

TEST(FT8ParityReconstructionTest, RecoversWithOneWrongParityBit)
{
    // Covers the first, a middle and the last parity position.
    for (int wrong : {91, 120, 173}) {
        SCOPED_TRACE(wrong);
        const std::string codeword = channelCodeword(ft8TestVectors()[6]);
        std::string raw = codeword;
        raw[wrong] = flipped(raw[wrong]);
        raw[3] = '?';
        auto evidence = evidenceFor(codeword);
        // The wrong parity bit leans the wrong way at a quarter of its strength, -1.5 against 6.
        // With bit 3 unmeasured, the result has one changed bit and one unknown bit.
        evidence[wrong] = -evidence[wrong] / 4;
        evidence[3] = 0;
        const auto result = FT8LDPCDecoder::reconstructFromParity(raw, evidence);
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, (FT8LDPCDecodeResult{FT8LDPCDecodeStatus::validated, 0, 1, 1, codeword}));
    }
}

TEST(FT8ParityReconstructionTest, RefusesMoreThanThirtyTwoChangedKnownBits)
{
    const std::string codeword = channelCodeword(ft8TestVectors()[10]);
    // 32 flipped measured bits are accepted and 33 refused.
    for (int changed : {32, 33}) {
        SCOPED_TRACE(changed);
        std::string raw = codeword;
        for (int k = 0; k < changed; ++k)
            raw[k] = flipped(raw[k]);
        raw[40] = '?'; // unknown bits never count as changed
        const auto result = FT8LDPCDecoder::reconstructFromParity(raw, evidenceFor(codeword));
        if (changed == 32) {
            ASSERT_TRUE(result);
            EXPECT_EQ(result->changedKnownBitCount, 32);
            EXPECT_EQ(result->validatedCodeword, codeword);
        } else {
            EXPECT_FALSE(result);
        }
    }
}

TEST(FT8ParityReconstructionTest, RefusesUnmeasuredOrWeakParity)
{
    const std::string codeword = channelCodeword(ft8TestVectors()[12]);
    const auto evidence = evidenceFor(codeword);

    std::string unmeasured = codeword;
    // A single unmeasured parity bit is enough to refuse.
    unmeasured[150] = '?';
    EXPECT_FALSE(FT8LDPCDecoder::reconstructFromParity(unmeasured, evidence));

    for (int strong : {59, 60}) {
        SCOPED_TRACE(strong);
        auto weak = evidence;
        // Parity bits from 91 + strong onward drop to 2.99, leaving 59 or 60 bits at strength 6;
        // 59 is refused and 60 accepted.
        for (int k = 91 + strong; k < 174; ++k)
            weak[k] = weak[k] > 0 ? 2.99 : -2.99;
        EXPECT_EQ(FT8LDPCDecoder::reconstructFromParity(codeword, weak).has_value(), strong == 60);
    }

    // Zero evidence everywhere is refused.
    EXPECT_FALSE(FT8LDPCDecoder::reconstructFromParity(codeword, std::vector<double>(174, 0.0)));
}

TEST(FT8ParityReconstructionTest, RefusesWhenTheEvidenceDisagrees)
{
    // The parity bits name the codeword but the evidence leans the other way: the score share fails.
    const std::string codeword = channelCodeword(ft8TestVectors()[14]);
    auto evidence = evidenceFor(codeword);
    // The information evidence is turned against the codeword at ten times its strength, 20 per
    // bit.
    for (int k = 0; k < 91; ++k)
        evidence[k] = -evidence[k] * 10;
    EXPECT_FALSE(FT8LDPCDecoder::reconstructFromParity(codeword, evidence));
}

TEST(FT8ParityReconstructionTest, RefusesTwoCandidatesWithinATenthOfTheEvidence)
{
    // The received parity names one codeword and, read with its last bit wrong, the all-zero codeword.
    // With no information evidence the two score within a tenth of the total; evidence for the
    // information bits of the all-zero codeword decides for it.
    const std::string zero(174, '0');
    std::string raw = zero;
    raw[173] = '1';
    for (double informationEvidence : {0.0, 6.0}) {
        SCOPED_TRACE(informationEvidence);
        // The parity evidence leans to 0 at strength 6 except bit 173, which leans to 1. The
        // accepted result changes raw bit 173, so it reports one changed bit and no unknown bits.
        std::vector<double> evidence(174, informationEvidence);
        for (int k = 91; k < 174; ++k)
            evidence[k] = 6.0;
        evidence[173] = -6.0;
        const auto result = FT8LDPCDecoder::reconstructFromParity(raw, evidence);
        if (informationEvidence == 0) {
            EXPECT_FALSE(result);
        } else {
            ASSERT_TRUE(result);
            EXPECT_EQ(*result, (FT8LDPCDecodeResult{FT8LDPCDecodeStatus::validated, 0, 1, 0, zero}));
        }
    }
}

} // namespace
} // namespace velmo
