#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace velmo
{

// Frequencies as the operator reads and types them. Every frequency the program stores (presets,
// contacts, typed MHz) is whole hertz within these bounds.
namespace FrequencyText
{

inline constexpr std::int64_t minimumHertz = 1;
inline constexpr std::int64_t maximumHertz = 9'999'999'999;

constexpr bool withinBounds(std::int64_t hertz)
{
    return hertz >= minimumHertz && hertz <= maximumHertz;
}

// Editable or stored MHz text: whole megahertz, a full stop and exactly six decimals, in integer
// arithmetic ("14.074000" for 14,074,000 Hz), whatever the locale.
QString mhz(std::int64_t hertz);

// A measured frequency for read-only display: the MHz value as a real with six decimals.
QString measuredMHz(std::int64_t hertz);

// The one reader of MHz text: trimmed, ASCII digits for at most 9999 whole megahertz, optionally a full
// stop and one to six decimals; absent unless the result lies within the bounds.
std::optional<std::int64_t> hertz(const QString& mhzText);

} // namespace FrequencyText

} // namespace velmo
