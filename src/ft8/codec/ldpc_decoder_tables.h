#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Shapes of the (174,91) code that the decoder, the reconstruction and the repair share.
namespace velmo
{

inline constexpr int codewordBitCount = 174;
inline constexpr int informationBitCount = 91;
inline constexpr int messageBitCount = 77;
inline constexpr int checkCount = 83;
inline constexpr int checkEdgeCount = 522;
inline constexpr int checksPerBit = 3;

using CodewordBits = std::array<std::uint8_t, codewordBitCount>;

// The parity-check equations as a flat edge list: edges rowStart[r] .. rowStart[r + 1] belong to
// equation r, edgeBit[e] is the codeword bit of edge e and bitEdges[b] the three edges of bit b.
struct CheckGraph {
    std::array<int, checkCount + 1> rowStart{};
    std::array<int, checkEdgeCount> edgeBit{};
    std::array<std::array<int, checksPerBit>, codewordBitCount> bitEdges{};
};

const std::vector<std::vector<int>>& ldpcCheckRows();
const CheckGraph& checkGraph();

std::string codewordText(const CodewordBits& bits);

// Quick test on fully known bits, free of allocation: every check equation holds and the CRC matches.
// It agrees with the parity and CRC tests on the text; callers confirm with isValidCodeword.
bool bitsAreValidCodeword(const CodewordBits& bits);

// The system's validity rule: the parity test passes, then the CRC test passes.
bool isValidCodeword(std::string_view codeword);

} // namespace velmo
