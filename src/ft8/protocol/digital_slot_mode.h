#pragma once

namespace velmo
{

// The two digital modes of the page's cycle grid, FT8 first.
enum class DigitalSlotMode { ft8, ft4 };

// Slot length: 15 s for FT8, 7.5 s for FT4.
constexpr double periodSeconds(DigitalSlotMode mode)
{
    return mode == DigitalSlotMode::ft8 ? 15.0 : 7.5;
}

// Length of one transmission of the mode: a cycle is decodable only when this much audio remains.
double transmissionSeconds(DigitalSlotMode mode);

} // namespace velmo
