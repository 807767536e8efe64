#pragma once

#include <string>
#include <vector>

namespace velmo::test
{

// One row of tests/data/ft8-ft4-vectors.tsv, every column as its text.
struct FT8TestVector {
    std::string mode; // "FT8" or "FT4"
    std::string message;
    std::string normalised;
    std::string type;   // "1", "4", "0.0", ...
    std::string bits77; // before FT4 scrambling
    std::string crc14;
    std::string parity83;
    std::string tones;
};

// All rows of the vectors file in file order; fails the calling test when the file cannot be read.
const std::vector<FT8TestVector>& ft8TestVectors();

// The 174 codeword characters sent on the channel: FT4 rows carry their message bits scrambled.
std::string channelCodeword(const FT8TestVector& vector);

} // namespace velmo::test
