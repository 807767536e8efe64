/*
 * Checks FT8CRC14 and FT8LDPCParity on 174-character codewords of '0', '1' and '?'. Every vector
 * codeword passes both. A '?' makes unavailable only the checks whose bits it touches, and
 * malformed text yields no result at all. with and flipped change one character in a copy, and
 * generatorRowsUsing counts how many parity equations a change to a given bit affects.
 */
#include "ft8/codec/ft8_crc14.h"
#include "ft8/codec/ft8_ldpc_parity.h"
#include "ft8/support/vectors.h"

#include <gtest/gtest.h>

#include <string>

namespace velmo
{
namespace
{

// All zeros is a valid codeword: the CRC of 77 zero bits is 0, and every parity equation sums to
// 0.
const std::string allZero(174, '0');

std::string with(std::string codeword, int index, char c)
{
    codeword.replace(index, 1, 1, c);
    return codeword;
}

std::string flipped(std::string codeword, int index)
{
    const char other = codeword[index] == '0' ? '1' : '0';
    return with(std::move(codeword), index, other);
}

// Counts the rows with a 1 in the column, i.e. the parity equations that include that bit. The
// column must be one of the 91 information bits, 0 to 90.
int generatorRowsUsing(int column)
{
    int count = 0;
    for (const auto& row : FT8LDPCParity::generatorRows())
        count += row[column] == '1';
    return count;
}

TEST(FT8CRCParityTest, EveryVectorCodewordPassesBoth)
{
    for (const auto& v : test::ft8TestVectors()) {
        SCOPED_TRACE(v.mode + " " + v.message);
        const std::string codeword = test::channelCodeword(v);
        const auto crc = FT8CRC14::check(codeword);
        ASSERT_TRUE(crc);
        EXPECT_EQ(crc->status, FT8CRCStatus::passed);
        // The CRC is computed over the first 77 bits and must equal the vector's 14-bit CRC, read
        // as binary.
        EXPECT_EQ(FT8CRC14::calculate(codeword.substr(0, 77)), std::stoi(v.crc14, nullptr, 2));
        const auto parity = FT8LDPCParity::check(codeword);
        ASSERT_TRUE(parity);
        EXPECT_EQ(parity->status, FT8ParityStatus::passed);
        // With no unknown bits, all 83 equations are checked.
        EXPECT_EQ(parity->checkedEquations, 83);
    }
}

TEST(FT8CRCParityTest, UnmeasuredBitsMakeOnlyTheTestsTheyTouchUnavailable)
{
    struct Case {
        const char* name;
        std::string codeword;
        FT8CRCStatus crc;
        FT8ParityStatus parity;
        int unknown;
        int mismatched;
    };
    const std::string valid = test::channelCodeword(test::ft8TestVectors().front());
    // Index 100 is parity bit 9 (parity starts at 91), which sits in one equation only. A '?'
    // among bits 0 to 90 makes the CRC unavailable and every equation using that bit unknown. A
    // flipped message bit mismatches each equation that uses it; a flipped parity bit mismatches
    // just one.
    const Case cases[] = {
        {"all zero", allZero, FT8CRCStatus::passed, FT8ParityStatus::passed, 0, 0},
        {"? in parity bit 9", with(allZero, 100, '?'), FT8CRCStatus::passed, FT8ParityStatus::unavailable, 1,
         0},
        {"? in message bit 10", with(allZero, 10, '?'), FT8CRCStatus::unavailable,
         FT8ParityStatus::unavailable, generatorRowsUsing(10), 0},
        {"? in the CRC field", with(allZero, 80, '?'), FT8CRCStatus::unavailable,
         FT8ParityStatus::unavailable, generatorRowsUsing(80), 0},
        {"flipped message bit", flipped(valid, 5), FT8CRCStatus::failed, FT8ParityStatus::failed, 0,
         generatorRowsUsing(5)},
        {"flipped parity bit", flipped(valid, 150), FT8CRCStatus::passed, FT8ParityStatus::failed, 0, 1},
        {"wrong equation beside an unknown one", flipped(with(valid, 100, '?'), 150), FT8CRCStatus::passed,
         FT8ParityStatus::failed, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto crc = FT8CRC14::check(c.codeword);
        const auto parity = FT8LDPCParity::check(c.codeword);
        ASSERT_TRUE(crc);
        ASSERT_TRUE(parity);
        EXPECT_EQ(crc->status, c.crc);
        EXPECT_EQ(crc->calculated.has_value(), c.crc != FT8CRCStatus::unavailable);
        EXPECT_EQ(crc->received.has_value(), c.crc != FT8CRCStatus::unavailable);
        EXPECT_EQ(parity->status, c.parity);
        EXPECT_EQ(parity->unknownEquations, c.unknown);
        EXPECT_EQ(parity->mismatchedEquations, c.mismatched);
        // Each equation is either checked or unknown, so the two counts always total 83.
        EXPECT_EQ(parity->checkedEquations + parity->unknownEquations, 83);
    }
}

TEST(FT8CRCParityTest, CRCValuesOfAFailedCheckAreTheComputedAndTheReceivedOnes)
{
    std::string codeword = allZero;
    // Bit 90 is the last of the CRC field (bits 77 to 90), so the received CRC reads as 1, while
    // the 77 zero message bits give 0.
    codeword[90] = '1'; // received CRC 1, calculated 0
    const auto crc = FT8CRC14::check(codeword);
    ASSERT_TRUE(crc);
    EXPECT_EQ(crc->status, FT8CRCStatus::failed);
    EXPECT_EQ(crc->calculated, 0);
    EXPECT_EQ(crc->received, 1);
}

TEST(FT8CRCParityTest, MalformedTextsGiveNoResult)
{
    // Wrong lengths, characters other than 0, 1 and ?, and empty text all give no result from
    // either check.
    for (const std::string& text : {std::string(173, '0'), std::string(175, '0'), with(allZero, 3, ' '),
                                    with(allZero, 3, '2'), std::string()}) {
        EXPECT_FALSE(FT8CRC14::check(text)) << text.size();
        EXPECT_FALSE(FT8LDPCParity::check(text)) << text.size();
    }
    for (const std::string& message :
         {std::string(76, '0'), std::string(78, '0'), with(std::string(77, '0'), 0, '?')})
        EXPECT_FALSE(FT8CRC14::calculate(message)) << message;
    EXPECT_EQ(FT8CRC14::calculate(std::string(77, '0')), 0);
}

} // namespace
} // namespace velmo
