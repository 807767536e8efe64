#pragma once

#include "cat/civ_value_codec.h"

#include <QString>
#include <cstdint>

namespace velmo
{

// One CI-V frame: FE FE destination source command payload... FD.
struct CIVFrame {
    std::uint8_t destination = 0;
    std::uint8_t source = 0;
    std::uint8_t command = 0;
    CIVBytes payload;

    // Wire form, preamble and end byte included.
    CIVBytes bytes() const;
    // Wire form as upper-case hexadecimal pairs separated by single spaces.
    QString description() const;
    // One English sentence about the command and payload; addresses play no part.
    QString decodedValue() const;

    bool operator==(const CIVFrame&) const = default;
};

} // namespace velmo
