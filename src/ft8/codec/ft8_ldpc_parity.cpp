/*
 * Checks the 83 LDPC parity equations of a 174-bit codeword text. The generator rows are converted
 * once into pairs of 64-bit words. The information bits become a set of ones and a set of
 * unknowns, so each equation is an AND plus a popcount. Equations touching an unknown bit are
 * counted apart, not checked.
 */
#include "ft8/codec/ft8_ldpc_parity.h"

#include "ft8/codec/ft8_codeword_text.h"
#include "ft8/protocol/ft8_protocol_tables.h"

#include <array>
#include <bit>

namespace velmo
{
namespace
{

constexpr int informationBits = FT8ProtocolTables::informationBits;
constexpr int parityBits = FT8ProtocolTables::parityBits;
constexpr int codewordBits = FT8ProtocolTables::codewordBits;

// 91 information bits as a set: bits 0-63 in the low word, 64-90 in the high word.
struct BitSet91 {
    std::uint64_t low = 0;
    std::uint64_t high = 0;

    void set(int bit)
    {
        if (bit < 64)
            low |= std::uint64_t{1} << bit;
        else
            high |= std::uint64_t{1} << (bit - 64);
    }
    bool intersects(const BitSet91& other) const
    {
        return (low & other.low) != 0 || (high & other.high) != 0;
    }
    int oddOnesWith(const BitSet91& other) const
    {
        // The parity of the shared ones: 1 when the row covers an odd number of the codeword's '1'
        // bits, e.g. 3 shared bits give 1.
        return (std::popcount(low & other.low) + std::popcount(high & other.high)) & 1;
    }
};

// Each generator row as a set, so an equation takes a few word operations inside the LDPC loop.
const std::array<BitSet91, parityBits>& rowSets()
{
    // Built on first use from the text rows. A function-local static is initialised once, even
    // with concurrent callers.
    static const std::array<BitSet91, parityBits> sets = [] {
        std::array<BitSet91, parityBits> all{};
        const auto& rows = FT8LDPCParity::generatorRows();
        for (int r = 0; r < parityBits; ++r)
            for (int j = 0; j < informationBits; ++j)
                if (rows[r][j] == '1')
                    all[r].set(j);
        return all;
    }();
    return sets;
}

} // namespace

const std::vector<std::vector<std::uint8_t>>& FT8LDPCParity::generatorRows()
{
    static const std::vector<std::vector<std::uint8_t>> rows = [] {
        std::vector<std::vector<std::uint8_t>> all;
        // Each byte is a character of the row text, so readers compare against '1', not the value
        // 1.
        for (const auto& text : FT8ProtocolTables::shared().generatorRows)
            all.emplace_back(text.begin(), text.end());
        return all;
    }();
    return rows;
}

std::optional<FT8ParityCheck> FT8LDPCParity::check(std::string_view rawCodeword)
{
    if (!isCodewordText(rawCodeword, codewordBits))
        return std::nullopt;
    BitSet91 ones;
    BitSet91 unknown;
    for (int j = 0; j < informationBits; ++j) {
        if (rawCodeword[j] == '1')
            ones.set(j);
        else if (rawCodeword[j] == '?')
            unknown.set(j);
    }

    const auto& rows = rowSets();
    FT8ParityCheck result{FT8ParityStatus::passed, 0, 0, 0};
    for (int r = 0; r < parityBits; ++r) {
        const char parity = rawCodeword[informationBits + r];
        // A '?' parity bit, or any unknown information bit in the row, leaves the equation's
        // outcome open. It is counted but not checked.
        if (parity == '?' || rows[r].intersects(unknown)) {
            ++result.unknownEquations;
            continue;
        }
        ++result.checkedEquations;
        if (rows[r].oddOnesWith(ones) != (parity == '1' ? 1 : 0))
            ++result.mismatchedEquations;
    }
    // A mismatch outranks unknowns. E.g. 1 mismatched and 10 unknown equations give failed, 0 and
    // 10 give unavailable, and 0 and 0 keep passed.
    if (result.mismatchedEquations > 0)
        result.status = FT8ParityStatus::failed;
    else if (result.unknownEquations > 0)
        result.status = FT8ParityStatus::unavailable;
    return result;
}

} // namespace velmo
