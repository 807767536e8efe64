/*
 * Tests FT8LDPCDecoder::decode, which takes 174 hard bits as '0', '1' or '?' (unmeasured), one
 * evidence value per bit and an optional scale. Positive evidence leans a bit to 0 and negative to
 * 1. decode returns nullopt for unusable input. Otherwise it returns a status, the iterations run,
 * the count of measured bits it changed, the count of unmeasured bits and, when validated, the
 * codeword. The evidence is built from test-vector codewords, either strong and clean or weak with
 * chosen bits reversed.
 */
#include "ft8/codec/ldpc_decoder.h"
#include "ft8/support/vectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace velmo
{
namespace
{

using test::channelCodeword;
using test::ft8TestVectors;

// Evidence of one strength that agrees with every bit of the codeword.
std::vector<double> evidenceFor(const std::string& codeword, double magnitude)
{
    std::vector<double> evidence;
    for (char c : codeword)
        evidence.push_back(c == '1' ? -magnitude : magnitude);
    return evidence;
}

// The hard decisions a symbol reader would give for this evidence.
std::string hardBits(const std::vector<double>& evidence)
{
    std::string bits;
    for (double value : evidence)
        bits.push_back(value < 0 ? '1' : '0');
    return bits;
}

// Weak, noisy evidence for the codeword with `flips` of the least confident bits pointing the wrong way.
std::vector<double> weakEvidenceWithFlips(const std::string& codeword, int flips, unsigned seed)
{
    // A fixed seed keeps each run identical.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> strength(1.5, 6.0);
    std::vector<double> evidence;
    for (char c : codeword)
        evidence.push_back((c == '1' ? -1 : 1) * strength(random));
    std::vector<int> positions(codeword.size());
    for (size_t k = 0; k < positions.size(); ++k)
        positions[k] = static_cast<int>(k);
    std::shuffle(positions.begin(), positions.end(), random);
    for (int k = 0; k < flips; ++k)
        evidence[positions[k]] = -evidence[positions[k]] / 3.0;
    return evidence;
}

TEST(FT8LDPCDecoderTest, CorrectsTenWrongWeakBitsOfVectorCodewords)
{
    // Every ninth vector row is used, each with its own seed.
    for (size_t row = 0; row < ft8TestVectors().size(); row += 9) {
        const auto& vector = ft8TestVectors()[row];
        SCOPED_TRACE(vector.mode + " " + vector.message);
        const std::string codeword = channelCodeword(vector);
        const auto evidence = weakEvidenceWithFlips(codeword, 10, static_cast<unsigned>(row + 1));
        const std::string raw = hardBits(evidence);
        // Each flip changes a sign, so the hard decisions differ from the codeword in exactly 10
        // places.
        ASSERT_NE(raw, codeword);

        const auto result = FT8LDPCDecoder::decode(raw, evidence);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, FT8LDPCDecodeStatus::validated);
        EXPECT_EQ(result->validatedCodeword, codeword);
        EXPECT_GE(result->iterations, 1);
        EXPECT_LE(result->iterations, FT8LDPCDecoder::maximumIterations);
        // All 10 reversed bits must count as changed, and none of the correct ones.
        EXPECT_EQ(result->changedKnownBitCount, 10);
        EXPECT_EQ(result->unknownRawBitCount, 0);
    }
}

TEST(FT8LDPCDecoderTest, ValidInputNeedsNoIteration)
{
    const std::string codeword = channelCodeword(ft8TestVectors()[0]);
    const auto result = FT8LDPCDecoder::decode(codeword, evidenceFor(codeword, 5));
    ASSERT_TRUE(result);
    // The fields in order are status, iterations, changed known bits, unknown bits and codeword;
    // input that already validates takes 0 iterations.
    EXPECT_EQ(*result, (FT8LDPCDecodeResult{FT8LDPCDecodeStatus::validated, 0, 0, 0, codeword}));
}

TEST(FT8LDPCDecoderTest, UnmeasuredBitsNeverCountAsChanged)
{
    const std::string codeword = channelCodeword(ft8TestVectors()[2]);
    auto evidence = weakEvidenceWithFlips(codeword, 4, 7);
    std::string raw = hardBits(evidence);
    // With '?' and zero evidence these six bits count as unknown, not as changed, even where the
    // decoder sets them.
    for (int k = 30; k < 36; ++k) { // two unmeasured FT8 symbols
        raw[k] = '?';
        evidence[k] = 0;
    }
    const auto result = FT8LDPCDecoder::decode(raw, evidence);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, FT8LDPCDecodeStatus::validated);
    EXPECT_EQ(result->validatedCodeword, codeword);
    EXPECT_EQ(result->unknownRawBitCount, 6);
    int expectedChanged = 0;
    for (size_t k = 0; k < raw.size(); ++k)
        expectedChanged += raw[k] != '?' && raw[k] != codeword[k];
    EXPECT_EQ(result->changedKnownBitCount, expectedChanged);
}

TEST(FT8LDPCDecoderTest, NoiseGivesNoCandidateAfterEveryIteration)
{
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0, 3);
    std::vector<double> evidence;
    // Clamped to ±24, the largest magnitude decode accepts.
    for (int k = 0; k < 174; ++k)
        evidence.push_back(std::clamp(noise(random), -24.0, 24.0));
    std::string raw = hardBits(evidence);
    raw[0] = '?';
    raw[1] = '?';
    const auto result = FT8LDPCDecoder::decode(raw, evidence);
    ASSERT_TRUE(result);
    // Pure noise runs 30 iterations, changes nothing and still reports its 2 unknown bits.
    EXPECT_EQ(*result, (FT8LDPCDecodeResult{FT8LDPCDecodeStatus::noCandidate, 30, 0, 2, std::nullopt}));
}

TEST(FT8LDPCDecoderTest, NeedsNinetyBitsOfAtLeastOneDecibel)
{
    const std::string codeword = channelCodeword(ft8TestVectors()[4]);
    for (int usable : {89, 90}) {
        SCOPED_TRACE(usable);
        auto evidence = evidenceFor(codeword, 4);
        std::string raw = codeword;
        for (int k = usable; k < 174; ++k) {
            // Every bit from usable onward is unmeasured with magnitude below 1. 89 good bits are
            // refused before any iteration, with 85 unknown bits; 90 are allowed to decode.
            evidence[k] = k % 2 ? 0.99 : -0.5;
            raw[k] = '?';
        }
        const auto result = FT8LDPCDecoder::decode(raw, evidence);
        ASSERT_TRUE(result);
        if (usable == 89) {
            EXPECT_EQ(*result, (FT8LDPCDecodeResult{FT8LDPCDecodeStatus::insufficientEvidence, 0, 0,
                                                    174 - usable, std::nullopt}));
        } else {
            EXPECT_NE(result->status, FT8LDPCDecodeStatus::insufficientEvidence);
        }
    }
}

TEST(FT8LDPCDecoderTest, RefusesUnusableInput)
{
    const std::string codeword = channelCodeword(ft8TestVectors()[0]);
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double firstEvidence;
        double scale;
        bool accepted;
    };
    // Each case changes one thing, the first evidence value or the scale passed as the third
    // argument. Accepted are finite evidence of magnitude at most 24 and a scale from 0.1 to 2.0.
    const Case cases[] = {
        {"evidence at the limit", 24.0, 0.4, true},
        {"evidence beyond the limit", 24.01, 0.4, false},
        {"negative beyond the limit", -24.01, 0.4, false},
        {"infinite evidence", infinity, 0.4, false},
        {"NaN evidence", nan, 0.4, false},
        {"smallest scale", 4, 0.1, true},
        {"largest scale", 4, 2.0, true},
        {"scale too small", 4, 0.09, false},
        {"scale too large", 4, 2.01, false},
        {"NaN scale", 4, nan, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto evidence = evidenceFor(codeword, 4);
        evidence[0] = c.firstEvidence;
        EXPECT_EQ(FT8LDPCDecoder::decode(codeword, evidence, c.scale).has_value(), c.accepted);
    }

    const auto evidence = evidenceFor(codeword, 4);
    // The raw bits must be 174 long, hold only '0', '1' or '?', and match the evidence in length.
    EXPECT_FALSE(FT8LDPCDecoder::decode(codeword.substr(1), evidence));
    EXPECT_FALSE(FT8LDPCDecoder::decode(codeword + "0", evidence));
    EXPECT_FALSE(FT8LDPCDecoder::decode("2" + codeword.substr(1), evidence));
    EXPECT_FALSE(FT8LDPCDecoder::decode(codeword, std::vector<double>(evidence.begin() + 1, evidence.end())));
}

} // namespace
} // namespace velmo
