// Where a moment lies in the FT8 / FT4 UTC slot grid, and UTC clock texts.
#pragma once

#include "ft8/protocol/digital_mode_protocol.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace velmo
{

// Time points of live receive are seconds since 1970-01-01 00:00:00 UTC.
struct DigitalSlotSnapshot {
    DigitalSlotMode mode = DigitalSlotMode::ft8;
    std::int64_t slotInUTCMinute = 0; // 0 ... slotsPerMinute - 1
    double startedAt = 0;             // start boundary of the slot holding the moment
    double nextStartsAt = 0;          // startedAt + periodSeconds
    double elapsedSeconds = 0;        // within 0 ... periodSeconds
    double remainingSeconds = 0;      // periodSeconds - elapsedSeconds

    bool operator==(const DigitalSlotSnapshot&) const = default;
};

namespace DigitalSlotClock
{

// Absent when the moment is not a finite number. A moment on a boundary belongs to the slot starting there.
std::optional<DigitalSlotSnapshot> snapshot(double at, DigitalSlotMode mode);

// "HH:mm:ss" in UTC, or "HH:mm:ss.SSS" with milliseconds (cut, not rounded); empty for a non-finite moment.
QString utcText(double at, bool milliseconds = false);

} // namespace DigitalSlotClock

} // namespace velmo
