/*
 * Checks FT4CodewordValidator against the shared test vectors. FT4 channel codewords must validate
 * back to their 77 message bits, and unmask must be its own inverse. Codewords that fail or cannot
 * be checked must still report CRC and parity status but give no source bits.
 */
#include "ft8/codec/ft4_codeword_validator.h"
#include "ft8/support/vectors.h"

#include <gtest/gtest.h>

namespace velmo
{
namespace
{

TEST(FT4CodewordValidatorTest, VectorChannelBitsValidateToTheEncoderMessageBits)
{
    int ft4Rows = 0;
    for (const auto& v : test::ft8TestVectors()) {
        if (v.mode != "FT4")
            continue;
        SCOPED_TRACE(v.message);
        ++ft4Rows;
        const auto validation = FT4CodewordValidator::inspect(test::channelCodeword(v));
        ASSERT_TRUE(validation);
        EXPECT_TRUE(validation->codewordValidated());
        EXPECT_EQ(validation->validatedSourceBits, v.bits77);
    }
    EXPECT_GT(ft4Rows, 0);
}

TEST(FT4CodewordValidatorTest, AllZeroCodewordCarriesTheMaskItself)
{
    // An all-zero codeword passes CRC and parity, so its source bits are zero bits unmasked, which
    // gives the mask itself.
    const auto validation = FT4CodewordValidator::inspect(std::string(174, '0'));
    ASSERT_TRUE(validation);
    EXPECT_EQ(validation->validatedSourceBits, FT4CodewordValidator::whiteningMask());
}

TEST(FT4CodewordValidatorTest, UnmaskIsItsOwnInverse)
{
    for (const auto& v : test::ft8TestVectors()) {
        const auto once = FT4CodewordValidator::unmask(v.bits77);
        ASSERT_TRUE(once);
        // The mask changes every vector. Input that is not exactly 77 binary digits gives no
        // result.
        EXPECT_NE(*once, v.bits77);
        EXPECT_EQ(FT4CodewordValidator::unmask(*once), v.bits77);
    }
    for (const std::string& bad : {std::string(76, '0'), std::string(78, '0'), std::string(76, '0') + "?"})
        EXPECT_FALSE(FT4CodewordValidator::unmask(bad)) << bad;
}

TEST(FT4CodewordValidatorTest, UnvalidatedCodewordsKeepBothResultsButNoSourceBits)
{
    std::string codeword = test::channelCodeword(test::ft8TestVectors().at(1));
    struct Case {
        const char* name;
        int index;
        char c;
        FT8CRCStatus crc;
        FT8ParityStatus parity;
    };
    // Index 120 lies among the parity bits and index 3 among the message bits. Index 85 falls in
    // the CRC field after the 77 message bits, so flipping it fails both the CRC and the parity
    // equations that use it.
    const Case cases[] = {
        {"? among the parity bits", 120, '?', FT8CRCStatus::passed, FT8ParityStatus::unavailable},
        {"? among the message bits", 3, '?', FT8CRCStatus::unavailable, FT8ParityStatus::unavailable},
        {"flipped CRC bit", 85, codeword[85] == '0' ? '1' : '0', FT8CRCStatus::failed,
         FT8ParityStatus::failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string changed = codeword;
        changed.replace(c.index, 1, 1, c.c);
        const auto validation = FT4CodewordValidator::inspect(changed);
        ASSERT_TRUE(validation);
        EXPECT_EQ(validation->crc.status, c.crc);
        EXPECT_EQ(validation->parity.status, c.parity);
        EXPECT_FALSE(validation->codewordValidated());
        EXPECT_FALSE(validation->validatedSourceBits);
    }
    // A character such as 'x', unlike '?', makes the codeword malformed, so inspect returns
    // nothing.
    codeword.replace(10, 1, 1, 'x');
    EXPECT_FALSE(FT4CodewordValidator::inspect(codeword));
}

} // namespace
} // namespace velmo
