#pragma once

#include "cat/civ_frame.h"
#include "radio/frequency_text.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace velmo
{

// Stateless CI-V value codec: BCD frequencies, modes, meters, T/RX status, hexadecimal text, and the
// reader of frequencies typed in MHz (FrequencyText::hertz under its CI-V name).
namespace CIVCodec
{

inline constexpr std::int64_t maximumHertz = FrequencyText::maximumHertz;

// Five BCD bytes, least significant pair first (commands 03 and 05).
std::optional<std::int64_t> frequency(const CIVBytes& payload);
std::optional<CIVBytes> frequencyBytes(std::int64_t hertz);
// Built for display only; the probe never sends a set-frequency frame.
std::optional<CIVFrame> frequencySetFrame(std::uint8_t address, std::int64_t hertz);
QString modeName(std::uint8_t mode);
// Sub-command then four BCD digits, 0000 to 0255.
std::optional<int> meterValue(const CIVBytes& payload, std::uint8_t subcommand);
// Sub-command 00 then the status byte.
std::optional<std::uint8_t> transmitStatusCode(const CIVBytes& payload);
inline std::optional<std::int64_t> hertz(const QString& text)
{
    return FrequencyText::hertz(text);
}
// Two-digit hexadecimal pieces split at white space and commas.
std::optional<CIVBytes> parseHex(const QString& text);

// Upper-case hexadecimal pairs joined by single spaces.
QString hexText(const CIVBytes& bytes);
// Reads a hexadecimal number 0 to 255 the way a standard integer parser does: an optional leading sign,
// then ASCII hexadecimal digits ("+F" is 0x0F, "-0" is 0, "-1" is absent).
std::optional<std::uint8_t> parseHexByteNumber(QStringView text);

} // namespace CIVCodec

} // namespace velmo
