#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace velmo
{

// The two digital modes of the page's cycle grid, FT8 first. Their timing:
// ft8/protocol/digital_mode_protocol.h.
enum class DigitalSlotMode { ft8, ft4 };

// Every mode in picker order: FT8, then FT4.
constexpr std::array<DigitalSlotMode, 2> allDigitalSlotModes{DigitalSlotMode::ft8, DigitalSlotMode::ft4};

// Slots in one UTC minute: 4 for FT8, 8 for FT4.
constexpr int slotsPerMinute(DigitalSlotMode mode)
{
    return mode == DigitalSlotMode::ft8 ? 4 : 8;
}

// "FT8" or "FT4": the mode's stored and shown name, also its identity in lists.
constexpr std::string_view rawValue(DigitalSlotMode mode)
{
    return mode == DigitalSlotMode::ft8 ? "FT8" : "FT4";
}

// Exactly "FT8" or "FT4" (case-sensitive, untrimmed); any other text names no mode.
constexpr std::optional<DigitalSlotMode> digitalSlotModeFromRawValue(std::string_view text)
{
    for (DigitalSlotMode mode : allDigitalSlotModes)
        if (rawValue(mode) == text)
            return mode;
    return std::nullopt;
}

} // namespace velmo
