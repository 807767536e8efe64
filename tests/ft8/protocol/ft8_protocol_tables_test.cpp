/*
 * Checks that the figures in FT8ProtocolTables::shared() agree with each other and with the
 * encoder's test vectors. The tests cover mode timing, how sync, data and ramp symbols tile each
 * frame, the permutation and Gray-code properties of the tone maps, and the shape of the parity
 * checks. They also check generator and check consistency, alphabet sizes and labels. Two helpers
 * recompute parity from the generator rows and count unsatisfied checks. The last test uses them,
 * with the sync arrays and Gray maps, to rebuild each vector's parity and full tone sequence from
 * the tables alone.
 */
#include "ft8/protocol/ft8_protocol_tables.h"
#include "ft8/support/vectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

namespace velmo
{
namespace
{

// Every test reads the same shared instance, so nothing here may modify it.
const FT8ProtocolTables& tables()
{
    return FT8ProtocolTables::shared();
}

// Sorts a copy and compares it with 0..n-1, so it is true only when each value in that range
// appears exactly once. For example {2, 0, 1} passes and {0, 0, 2} fails. An empty container
// passes.
template <class Container> bool isPermutationOfRange(const Container& values)
{
    std::vector<int> sorted(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> expected(sorted.size());
    std::iota(expected.begin(), expected.end(), 0);
    return sorted == expected;
}

// Parity bit 91 + r from the generator rows.
std::string parityFromGenerator(const std::string& information)
{
    std::string parity;
    // Each generator row yields one parity bit, the XOR over positions where both the row and the
    // information have '1' (a dot product over GF(2)). The information string must hold at least
    // informationBits characters.
    for (const auto& row : tables().generatorRows) {
        int sum = 0;
        for (int j = 0; j < FT8ProtocolTables::informationBits; ++j)
            sum ^= (row[j] == '1' && information[j] == '1') ? 1 : 0;
        parity.push_back(sum ? '1' : '0');
    }
    return parity;
}

// Each check adds 1 when its listed codeword bits XOR to 1, so 0 means every parity check holds.
// The bit indices are used unchecked, so the codeword must be full length.
int failingChecks(const std::string& codeword)
{
    int failing = 0;
    for (const auto& check : tables().checkRows) {
        int sum = 0;
        for (int bit : check)
            sum ^= codeword[bit] == '1' ? 1 : 0;
        failing += sum;
    }
    return failing;
}

TEST(FT8ProtocolTablesTest, ModeFiguresAgreeWithEachOther)
{
    // The trace shows the tone count, which tells the two modes apart in a failure.
    for (const auto* mode : {&tables().ft8, &tables().ft4}) {
        SCOPED_TRACE(mode->toneCount);
        EXPECT_EQ(mode->dataSymbolCount * mode->bitsPerSymbol, FT8ProtocolTables::codewordBits);
        // For example, 3 bits per symbol give 1 << 3 = 8 tones.
        EXPECT_EQ(1 << mode->bitsPerSymbol, mode->toneCount);
        // The tone spacing must be the reciprocal of the symbol length, the sample rate divided by
        // samples per symbol.
        EXPECT_DOUBLE_EQ(mode->toneSpacingHz, double(analysisSampleRate) / mode->samplesPerSymbol);
        EXPECT_DOUBLE_EQ(mode->symbolSeconds, double(mode->samplesPerSymbol) / analysisSampleRate);
        EXPECT_EQ(mode->signalSamples, mode->symbolCount * mode->samplesPerSymbol);
        // A near comparison, because the product of two rounded doubles need not equal the stored
        // value exactly.
        EXPECT_NEAR(mode->signalSeconds, mode->symbolCount * mode->symbolSeconds, 1e-9);
        // The transmission must end before its time slot does.
        EXPECT_LT(mode->signalSeconds, mode->slotSeconds);
    }
}

// Every symbol of a frame is exactly one of: sync, data, ramp.
TEST(FT8ProtocolTablesTest, SyncAndDataBlocksTileTheFrames)
{
    const auto& t = tables();
    // Each block adds one to every symbol it covers; the count of ones equalling symbolCount
    // proves no symbol is left out or covered twice.
    std::vector<int> ft8Uses(t.ft8.symbolCount, 0);
    for (int start : t.costasStarts)
        for (int i = 0; i < 7; ++i)
            ++ft8Uses[start + i];
    for (int start : t.ft8DataStarts)
        for (int i = 0; i < t.dataBlockLength; ++i)
            ++ft8Uses[start + i];
    EXPECT_EQ(std::count(ft8Uses.begin(), ft8Uses.end(), 1), t.ft8.symbolCount);
    // The data blocks alone must also hold exactly the mode's data symbols.
    EXPECT_EQ(int(t.ft8DataStarts.size()) * t.dataBlockLength, t.ft8.dataSymbolCount);

    std::vector<int> ft4Uses(t.ft4.symbolCount, 0);
    for (int start : t.ft4SyncStarts)
        for (int i = 0; i < 4; ++i)
            ++ft4Uses[start + i];
    for (int start : t.ft4DataStarts)
        for (int i = 0; i < t.dataBlockLength; ++i)
            ++ft4Uses[start + i];
    for (int ramp : t.ft4RampSymbols)
        ++ft4Uses[ramp];
    EXPECT_EQ(std::count(ft4Uses.begin(), ft4Uses.end(), 1), t.ft4.symbolCount);
    EXPECT_EQ(int(t.ft4DataStarts.size()) * t.dataBlockLength, t.ft4.dataSymbolCount);
}

TEST(FT8ProtocolTablesTest, SyncArraysAndGrayMapsArePermutations)
{
    const auto& t = tables();
    EXPECT_TRUE(isPermutationOfRange(t.costasTones));
    for (const auto& sync : t.ft4SyncTones)
        EXPECT_TRUE(isPermutationOfRange(sync));
    // The set of the four FT4 sync arrays must have size 4, so no two arrays are the same.
    EXPECT_EQ(std::set(t.ft4SyncTones.begin(), t.ft4SyncTones.end()).size(), 4u);

    EXPECT_TRUE(isPermutationOfRange(t.ft8ToneOfBits));
    EXPECT_TRUE(isPermutationOfRange(t.ft4ToneOfBits));
    // Gray strings and ToneOfBits must be inverse maps. A tone whose Gray string is "011" must sit
    // at index 3 of the tone-of-bits table.
    for (int tone = 0; tone < 8; ++tone)
        EXPECT_EQ(t.ft8ToneOfBits[std::stoi(t.ft8GrayBits[tone], nullptr, 2)], tone);
    for (int tone = 0; tone < 4; ++tone)
        EXPECT_EQ(t.ft4ToneOfBits[std::stoi(t.ft4GrayBits[tone], nullptr, 2)], tone);
    // Neighbouring tones differ in one bit, so a tone mistaken for its neighbour costs one bit.
    auto differingBits = [](const std::string& a, const std::string& b) {
        // Inner product with not_equal_to and plus counts the positions where the two strings
        // differ. The second string must be at least as long as the first.
        return std::inner_product(a.begin(), a.end(), b.begin(), 0, std::plus<>(), std::not_equal_to<>());
    };
    for (int tone = 1; tone < 8; ++tone)
        EXPECT_EQ(differingBits(t.ft8GrayBits[tone - 1], t.ft8GrayBits[tone]), 1) << tone;
    for (int tone = 1; tone < 4; ++tone)
        EXPECT_EQ(differingBits(t.ft4GrayBits[tone - 1], t.ft4GrayBits[tone]), 1) << tone;
}

TEST(FT8ProtocolTablesTest, ParityCheckListsHaveTheCodeShape)
{
    const auto& t = tables();
    // There is one check row per parity bit and one check list per codeword bit.
    ASSERT_EQ(t.checkRows.size(), size_t(FT8ProtocolTables::parityBits));
    ASSERT_EQ(t.bitChecks.size(), size_t(FT8ProtocolTables::codewordBits));
    int sixes = 0, sevens = 0;
    for (const auto& check : t.checkRows) {
        sixes += check.size() == 6;
        sevens += check.size() == 7;
        EXPECT_TRUE(std::is_sorted(check.begin(), check.end()));
    }
    // 59 + 24 = 83 rows; any row of another length is not counted in either total.
    EXPECT_EQ(sixes, 59);
    EXPECT_EQ(sevens, 24);

    // The per-bit lists are exactly the per-check lists turned round.
    std::vector<std::vector<int>> checksOfBit(FT8ProtocolTables::codewordBits);
    // Walking rows in ascending r makes each rebuilt list ascending. The bounds are asserted
    // before indexing so a bad entry stops the test rather than writing out of range.
    for (int r = 0; r < FT8ProtocolTables::parityBits; ++r)
        for (int bit : t.checkRows[r]) {
            ASSERT_GE(bit, 0);
            ASSERT_LT(bit, FT8ProtocolTables::codewordBits);
            checksOfBit[bit].push_back(r);
        }
    for (int bit = 0; bit < FT8ProtocolTables::codewordBits; ++bit)
        EXPECT_EQ(checksOfBit[bit], std::vector<int>(t.bitChecks[bit].begin(), t.bitChecks[bit].end()))
            << "bit " << bit;
}

// The code is linear: when the codeword of every single information bit satisfies all checks, every
// generated codeword does.
TEST(FT8ProtocolTablesTest, GeneratorCodewordsSatisfyEveryCheck)
{
    const auto& t = tables();
    // The shape is checked first because parityFromGenerator indexes row[j] up to informationBits
    // without checks.
    ASSERT_EQ(t.generatorRows.size(), size_t(FT8ProtocolTables::parityBits));
    for (const auto& row : t.generatorRows) {
        ASSERT_EQ(row.size(), size_t(FT8ProtocolTables::informationBits));
        ASSERT_EQ(row.find_first_not_of("01"), std::string::npos);
    }
    // Information bit j alone set, followed by its generated parity, forms one basis codeword.
    for (int j = 0; j < FT8ProtocolTables::informationBits; ++j) {
        std::string information(FT8ProtocolTables::informationBits, '0');
        information[j] = '1';
        EXPECT_EQ(failingChecks(information + parityFromGenerator(information)), 0)
            << "information bit " << j;
    }
}

TEST(FT8ProtocolTablesTest, AlphabetsAndLabels)
{
    const auto& t = tables();
    struct Case {
        const std::string& alphabet;
        size_t size;
    };
    // Each alphabet must have the listed length and, by the set size, no repeated character.
    for (const Case& c :
         {Case{t.freeTextAlphabet, 42}, Case{t.callFirstAlphabet, 37}, Case{t.callSecondAlphabet, 36},
          Case{t.callDigitAlphabet, 10}, Case{t.callSuffixAlphabet, 27}, Case{t.nonstandardAlphabet, 38},
          Case{t.cqLetterAlphabet, 27}, Case{t.hexDigits, 16}}) {
        EXPECT_EQ(c.alphabet.size(), c.size) << c.alphabet;
        EXPECT_EQ(std::set<char>(c.alphabet.begin(), c.alphabet.end()).size(), c.size) << c.alphabet;
    }
    EXPECT_EQ(t.rttyLabels.size(), 72u);
    EXPECT_EQ(std::set(t.rttyLabels.begin(), t.rttyLabels.end()).size(), 72u);
    EXPECT_EQ(t.rttyLabels.front(), "AL");
    EXPECT_EQ(t.rttyLabels.back(), "ZL");
    // rttyXFirst must lie 73 above rttyLabelBase, the 72 labels plus one.
    EXPECT_EQ(FT8ProtocolTables::rttyLabelBase + int(t.rttyLabels.size()) + 1, FT8ProtocolTables::rttyXFirst);
    EXPECT_EQ(t.ft4ScramblingSequence.size(), size_t(FT8ProtocolTables::messageBits));
    EXPECT_EQ(t.ft4ScramblingSequence.find_first_not_of("01"), std::string::npos);
    // The standard-callsign range fills the 28-bit field exactly.
    const std::uint64_t standardCalls = 37ULL * 36 * 10 * 27 * 27 * 27;
    EXPECT_EQ(FT8ProtocolTables::callStandardFirst + standardCalls, 1ULL << 28);
}

// The encoder's parity bits and channel tones follow from the tables.
TEST(FT8ProtocolTablesTest, VectorsAgreeWithGeneratorSyncAndGrayMaps)
{
    const auto& t = tables();
    const auto& vectors = test::ft8TestVectors();
    ASSERT_FALSE(vectors.empty());
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.mode + " " + v.message);
        const std::string codeword = test::channelCodeword(v);
        ASSERT_EQ(codeword.size(), size_t(FT8ProtocolTables::codewordBits));
        // The first informationBits bits must regenerate the vector's stored parity, and the whole
        // codeword must pass every check.
        EXPECT_EQ(parityFromGenerator(codeword.substr(0, FT8ProtocolTables::informationBits)), v.parity83);
        EXPECT_EQ(failingChecks(codeword), 0);

        const bool ft4 = v.mode == "FT4";
        const FT8ModeConstants& mode = ft4 ? t.ft4 : t.ft8;
        // Sync and ramp tones are placed first. The remaining '?' slots are data symbols and are
        // filled in frame order. Tones are stored as single digit characters.
        std::string tones(mode.symbolCount, '?');
        if (ft4) {
            for (int b = 0; b < 4; ++b)
                for (int i = 0; i < 4; ++i)
                    tones[t.ft4SyncStarts[b] + i] = char('0' + t.ft4SyncTones[b][i]);
            for (int ramp : t.ft4RampSymbols)
                tones[ramp] = char('0' + t.ft4RampTone);
        } else {
            for (int start : t.costasStarts)
                for (int i = 0; i < 7; ++i)
                    tones[start + i] = char('0' + t.costasTones[i]);
        }
        int d = 0;
        for (char& tone : tones) {
            if (tone != '?')
                continue;
            // Data symbol d takes bits d * bitsPerSymbol onward. With three bits, symbol 2 reads
            // bits 6 to 8, and "101" gives value 5, which is looked up in ft8ToneOfBits.
            const std::string group = codeword.substr(d * mode.bitsPerSymbol, mode.bitsPerSymbol);
            const int value = std::stoi(group, nullptr, 2);
            tone = char('0' + (ft4 ? t.ft4ToneOfBits[value] : t.ft8ToneOfBits[value]));
            ++d;
        }
        // Every data bit group must be used once, so d ends at dataSymbolCount.
        EXPECT_EQ(d, mode.dataSymbolCount);
        EXPECT_EQ(tones, v.tones);
    }
}

} // namespace
} // namespace velmo
