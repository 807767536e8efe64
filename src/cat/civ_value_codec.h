#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmo
{

using CIVBytes = std::vector<std::uint8_t>;

// The byte-level half of the CI-V codec: BCD frequencies, modes, meters, T/RX status and hexadecimal
// text. It knows no frame, so the frame can describe itself with it; `civ_codec.h` adds what builds or
// reads more than bytes.
namespace CIVCodec
{

// Five BCD bytes, least significant pair first (commands 03 and 05).
std::optional<std::int64_t> frequency(const CIVBytes& payload);
std::optional<CIVBytes> frequencyBytes(std::int64_t hertz);
QString modeName(std::uint8_t mode);
// Sub-command then four BCD digits, 0000 to 0255.
std::optional<int> meterValue(const CIVBytes& payload, std::uint8_t subcommand);
// Sub-command 00 then the status byte.
std::optional<std::uint8_t> transmitStatusCode(const CIVBytes& payload);
// Two-digit hexadecimal pieces split at white space and commas.
std::optional<CIVBytes> parseHex(const QString& text);

// Upper-case hexadecimal pairs joined by single spaces.
QString hexText(const CIVBytes& bytes);
// Reads a hexadecimal number 0 to 255 the way a standard integer parser does: an optional leading sign,
// then ASCII hexadecimal digits ("+F" is 0x0F, "-0" is 0, "-1" is absent).
std::optional<std::uint8_t> parseHexByteNumber(QStringView text);

} // namespace CIVCodec

} // namespace velmo
