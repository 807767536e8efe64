#include "ft8/codec/ft8_ldpc_parity.h"

#include "ft8/codec/ft8_codeword_text.h"
#include "ft8/protocol/ft8_protocol_tables.h"

#include <array>

namespace velmo
{
namespace
{

constexpr int informationBits = FT8ProtocolTables::informationBits;
constexpr int parityBits = FT8ProtocolTables::parityBits;
constexpr int codewordBits = FT8ProtocolTables::codewordBits;
constexpr std::uint8_t unknownBit = 2;

// The columns holding "1" in each generator row, so a check walks only the bits it joins.
const std::vector<std::vector<int>>& rowColumns()
{
    static const std::vector<std::vector<int>> columns = [] {
        std::vector<std::vector<int>> all;
        for (const auto& row : FT8LDPCParity::generatorRows()) {
            std::vector<int> ones;
            for (int j = 0; j < informationBits; ++j)
                if (row[j] == '1')
                    ones.push_back(j);
            all.push_back(std::move(ones));
        }
        return all;
    }();
    return columns;
}

} // namespace

const std::vector<std::vector<std::uint8_t>>& FT8LDPCParity::generatorRows()
{
    static const std::vector<std::vector<std::uint8_t>> rows = [] {
        std::vector<std::vector<std::uint8_t>> all;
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
    std::array<std::uint8_t, codewordBits> bits;
    for (int i = 0; i < codewordBits; ++i)
        bits[i] = rawCodeword[i] == '?' ? unknownBit : static_cast<std::uint8_t>(rawCodeword[i] - '0');

    const auto& columns = rowColumns();
    FT8ParityCheck result{FT8ParityStatus::passed, 0, 0, 0};
    for (int r = 0; r < parityBits; ++r) {
        std::uint8_t sum = bits[informationBits + r];
        bool unknown = sum == unknownBit;
        for (size_t k = 0; k < columns[r].size() && !unknown; ++k) {
            const std::uint8_t bit = bits[columns[r][k]];
            unknown = bit == unknownBit;
            sum ^= bit;
        }
        if (unknown) {
            ++result.unknownEquations;
            continue;
        }
        ++result.checkedEquations;
        if (sum != 0)
            ++result.mismatchedEquations;
    }
    if (result.mismatchedEquations > 0)
        result.status = FT8ParityStatus::failed;
    else if (result.unknownEquations > 0)
        result.status = FT8ParityStatus::unavailable;
    return result;
}

} // namespace velmo
