/*
 * Loads the FT8/FT4 vector table from the test data folder once per process into FT8TestVector
 * rows. It also builds the 174-character codeword a row should yield on the channel, scrambling
 * FT4 message bits with the shared protocol mask first.
 */
#include "ft8/support/vectors.h"

#include "ft8/protocol/ft8_protocol_tables.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace velmo::test
{
namespace
{

std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream stream(line);
    // A trailing tab yields no final empty field, so a row whose last column is empty counts one
    // column short.
    for (std::string field; std::getline(stream, field, '\t');)
        fields.push_back(field);
    return fields;
}

std::vector<FT8TestVector> load()
{
    const std::string path = std::string(VELMO_TEST_DATA_DIR) + "/ft8-ft4-vectors.tsv";
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::vector<FT8TestVector> rows;
    std::string line;
    std::getline(file, line); // header
    while (std::getline(file, line)) {
        // This strips a Windows line ending so the last column holds only its text.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const auto f = splitTabs(line);
        // Every data row needs exactly eight columns, in FT8TestVector's field order.
        if (f.size() != 8)
            throw std::runtime_error("malformed vector row: " + line);
        rows.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]});
    }
    return rows;
}

} // namespace

const std::vector<FT8TestVector>& ft8TestVectors()
{
    // This function-local static is loaded on the first call only. If load throws, the exception
    // reaches the caller and the next call tries again.
    static const std::vector<FT8TestVector> rows = load();
    return rows;
}

std::string channelCodeword(const FT8TestVector& vector)
{
    std::string message = vector.bits77;
    if (vector.mode == "FT4") {
        const auto& mask = FT8ProtocolTables::shared().ft4ScramblingSequence;
        // The loop stops at the shorter of message and mask. Each position that differs from the
        // mask becomes '1' and each that matches becomes '0', an XOR on the text bits.
        for (size_t k = 0; k < message.size() && k < mask.size(); ++k)
            message[k] = (message[k] != mask[k]) ? '1' : '0';
    }
    // 77 message, 14 CRC and 83 parity characters make up the 174-character codeword.
    return message + vector.crc14 + vector.parity83;
}

} // namespace velmo::test
