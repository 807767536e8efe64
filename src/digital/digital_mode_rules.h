// What the FT8 / FT4 page and live receive do differently per mode outside the engine, as one table: the
// name shown, the audio kept around a live cycle, the live decoder's duplicate window, and how far from the
// Rx cursor a message still counts as on the receive frequency. The engine's own timing is in
// ft8/protocol/digital_mode_protocol.h.
#pragma once

#include "ft8/protocol/digital_slot_mode.h"

#include <QString>
#include <array>
#include <cstddef>

namespace velmo
{

// "FT8" or "FT4" as Qt text.
QString modeText(DigitalSlotMode mode);

namespace DigitalModeRules
{

struct Row {
    DigitalSlotMode mode;
    // Audio a live cycle carries from the slots before and after it, for the decoder's boundary scans.
    double livePrecedingSeconds;
    double liveFollowingSeconds;
    // A boundary-scan find with the same text, within 12.5 Hz and this many seconds of a message already
    // listed, is that message again: 0.16 s for FT8 (one of its symbols), 0.08 s for FT4 (whose symbols
    // last 0.048 s).
    double liveDuplicateSeconds;
    // Rows this close to the Rx cursor (both ends included) are on the receive frequency.
    double rxHalfWidthHz;
};

// One row per mode, in the order of allDigitalSlotModes.
inline constexpr std::array<Row, 2> table{{
    {DigitalSlotMode::ft8, 2.0, 2.0, 0.16, 50.0},
    {DigitalSlotMode::ft4, 2.0, 2.0, 0.08, 100.0},
}};
static_assert(table[0].mode == allDigitalSlotModes[0] && table[1].mode == allDigitalSlotModes[1]);

constexpr const Row& of(DigitalSlotMode mode)
{
    return table[static_cast<std::size_t>(mode)];
}

// 50 Hz for FT8, 100 Hz for FT4.
constexpr double rxHalfWidthHz(DigitalSlotMode mode)
{
    return of(mode).rxHalfWidthHz;
}

} // namespace DigitalModeRules

} // namespace velmo
