/*
 * Builds the shared structures of the (174,91) code from FT8ProtocolTables: the check rows
 * flattened into a CheckGraph, a bitwise CRC-14 and two validity tests. checkGraph builds the
 * graph once on first use, and every caller, the quick bit test included, reads that same
 * instance. bitsAreValidCodeword works on bit arrays without allocating, while isValidCodeword
 * works on text through FT8LDPCParity and FT8CRC14.
 */
#include "ft8/codec/ldpc_decoder_tables.h"

#include "ft8/codec/ft8_crc14.h"
#include "ft8/codec/ft8_ldpc_parity.h"
#include "ft8/protocol/ft8_protocol_tables.h"

#include <algorithm>
#include <stdexcept>

namespace velmo
{

namespace
{

// Throws if a row would go past 522 edges, if a bit would join more than 3 checks, or if the total
// is not 522. Since 174 × 3 = 522, passing means every bit is in exactly 3 checks.
CheckGraph buildCheckGraph()
{
    const auto& rows = ldpcCheckRows();
    CheckGraph graph;
    std::array<int, codewordBitCount> filled{};
    int edge = 0;
    for (int row = 0; row < checkCount; ++row) {
        graph.rowStart[row] = edge;
        for (int bit : rows[row]) {
            if (edge >= checkEdgeCount || filled[bit] >= checksPerBit)
                throw std::logic_error("LDPC check table has the wrong shape");
            graph.edgeBit[edge] = bit;
            graph.bitEdges[bit][filled[bit]++] = edge;
            ++edge;
        }
    }
    graph.rowStart[checkCount] = edge;
    if (edge != checkEdgeCount)
        throw std::logic_error("LDPC check table has the wrong shape");
    return graph;
}

// CRC-14 of the first 77 bits as a shift register, the same arithmetic as the CRC test.
std::uint32_t crcOfMessage(const CodewordBits& bits)
{
    std::uint32_t crc = 0;
    // Feeds the 77 message bits and then 19 zero bits. The register's top bit is read before the
    // shift and decides whether the polynomial is XORed in.
    for (int k = 0; k < messageBitCount + 19; ++k) {
        const std::uint32_t input = k < messageBitCount ? bits[k] : 0;
        const bool top = (crc >> 13) & 1;
        crc = (crc << 1) | input;
        if (top)
            crc ^= FT8ProtocolTables::crcPolynomial;
    }
    // Only the low 14 bits are the CRC.
    return crc & 0x3FFF;
}

} // namespace

const std::vector<std::vector<int>>& ldpcCheckRows()
{
    return FT8ProtocolTables::shared().checkRows;
}

const CheckGraph& checkGraph()
{
    // Built on the first call, so a shape error is thrown from that call.
    static const CheckGraph graph = buildCheckGraph();
    return graph;
}

std::string codewordText(const CodewordBits& bits)
{
    std::string text(codewordBitCount, '0');
    for (int k = 0; k < codewordBitCount; ++k)
        text[k] = bits[k] ? '1' : '0';
    return text;
}

bool bitsAreValidCodeword(const CodewordBits& bits)
{
    const CheckGraph& graph = checkGraph();
    // Each equation must XOR to 0, and the first one that fails ends the test.
    for (int row = 0; row < checkCount; ++row) {
        std::uint8_t sum = 0;
        for (int e = graph.rowStart[row]; e < graph.rowStart[row + 1]; ++e)
            sum ^= bits[graph.edgeBit[e]];
        if (sum)
            return false;
    }
    std::uint32_t received = 0;
    // The received CRC is bits 77 to 90, read most significant bit first.
    for (int k = messageBitCount; k < informationBitCount; ++k)
        received = (received << 1) | bits[k];
    return crcOfMessage(bits) == received;
}

bool isValidCodeword(std::string_view codeword)
{
    // A missing result from either test counts as invalid, and the CRC test runs only after parity
    // passes.
    const auto parity = FT8LDPCParity::check(codeword);
    if (!parity || parity->status != FT8ParityStatus::passed)
        return false;
    const auto crc = FT8CRC14::check(codeword);
    return crc && crc->status == FT8CRCStatus::passed;
}

} // namespace velmo
