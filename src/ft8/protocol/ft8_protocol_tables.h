#pragma once

#include "ft8/protocol/digital_mode_protocol.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmo
{

// Frame and timing figures of one mode.
using FT8ModeConstants = DigitalModeProtocol;

// The tables of the published FT8/FT4 protocol, in one place. Built once on first use, then only read,
// so any thread may use them. Indices are 0-based; bit groups are most significant bit first.
struct FT8ProtocolTables {
    static constexpr int messageBits = 77;
    static constexpr int crcBits = 14;
    static constexpr int informationBits = 91;
    static constexpr int parityBits = 83;
    static constexpr int codewordBits = 174;
    static constexpr std::uint32_t crcPolynomial = 0x6757; // x^14 term included
    static constexpr int crcZeroExtendedBits = 82;

    static constexpr std::uint64_t hashMultiplier = 47055833459ULL;
    static constexpr int hashCallLength = 11;

    // 28-bit call field ranges.
    static constexpr std::uint32_t callDE = 0;
    static constexpr std::uint32_t callQRZ = 1;
    static constexpr std::uint32_t callCQ = 2;
    static constexpr std::uint32_t callCQNumberFirst = 3;
    static constexpr std::uint32_t callCQNumberLast = 1002;
    static constexpr std::uint32_t callCQLettersFirst = 1003;
    static constexpr std::uint32_t callCQLettersLast = 532443;
    static constexpr std::uint32_t callHashFirst = 2063592;
    static constexpr std::uint32_t callHashCount = 4194304;
    static constexpr std::uint32_t callStandardFirst = callHashFirst + callHashCount;

    // 15-bit grid / report field.
    static constexpr int gridCount = 32400;
    static constexpr int extraNothing = 32401;
    static constexpr int extraRRR = 32402;
    static constexpr int extraRR73 = 32403;
    static constexpr int extra73 = 32404;
    static constexpr int reportFirst = 32405;
    static constexpr int reportBias = 32435; // field value of a +00 report
    static constexpr int reportHighest = 50; // direct reports end here; higher values wrap
    static constexpr int reportWrap = 101;

    // RTTY Roundup exchange field.
    static constexpr int rttySerialLast = 7999;
    static constexpr int rttyLabelBase = 8000;
    static constexpr int rttyXFirst = 8073;
    static constexpr int rttyXLast = 8171;

    FT8ModeConstants ft8;
    FT8ModeConstants ft4;

    std::array<int, 7> costasTones;
    std::array<int, 3> costasStarts;
    std::array<int, 2> ft8DataStarts;
    std::array<std::array<int, 4>, 4> ft4SyncTones;
    std::array<int, 4> ft4SyncStarts;
    std::array<int, 3> ft4DataStarts;
    std::array<int, 2> ft4RampSymbols;
    int ft4RampTone;
    int dataBlockLength;

    // Gray maps indexed by tone: the bits each tone carries. The inverse maps give the tone of a bit group.
    std::array<std::string, 8> ft8GrayBits;
    std::array<std::string, 4> ft4GrayBits;
    std::array<int, 8> ft8ToneOfBits;
    std::array<int, 4> ft4ToneOfBits;

    // Generator row r: 91 characters "0"/"1", column j is information bit j; their sum is parity bit 91 + r.
    std::vector<std::string> generatorRows;
    // Parity check r: the codeword bits whose sum must be 0.
    std::vector<std::vector<int>> checkRows;
    // Codeword bit b: the three checks it takes part in.
    std::vector<std::array<int, 3>> bitChecks;

    std::string ft4ScramblingSequence; // 77 characters "0"/"1"

    std::string freeTextAlphabet;        // 42
    std::string callFirstAlphabet;       // 37
    std::string callSecondAlphabet;      // 36
    std::string callDigitAlphabet;       // 10
    std::string callSuffixAlphabet;      // 27, fourth to sixth character
    std::string nonstandardAlphabet;     // 38, also the hash alphabet
    std::string cqLetterAlphabet;        // 27
    std::string hexDigits;               // 16
    std::vector<std::string> rttyLabels; // 72, exchange 8001 first

    static const FT8ProtocolTables& shared();
};

} // namespace velmo
