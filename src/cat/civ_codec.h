#pragma once

#include "cat/civ_frame.h"
#include "cat/civ_value_codec.h"
#include "radio/frequency_text.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace velmo
{

// Stateless CI-V value codec: the byte-level values (`civ_value_codec.h`), the set-frequency frame, and
// the reader of frequencies typed in MHz (FrequencyText::hertz under its CI-V name).
namespace CIVCodec
{

// Built for display only; the probe never sends a set-frequency frame.
std::optional<CIVFrame> frequencySetFrame(std::uint8_t address, std::int64_t hertz);
inline std::optional<std::int64_t> hertz(const QString& text)
{
    return FrequencyText::hertz(text);
}

} // namespace CIVCodec

} // namespace velmo
