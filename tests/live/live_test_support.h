/*
 * Builds fixed test inputs for the live capture tests: wall-clock seconds on one fixed UTC day,
 * and little-endian 16-bit mono ramps whose samples can be read back by index.
 */
#pragma once

#include "live/cycles/live_digital_captured_cycle.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <cmath>

namespace velmo::test
{

// 2026-03-01 plus a clock time, in seconds since 1970.
inline double utc(int hour, int minute, double seconds)
{
    const QDateTime day(QDate(2026, 3, 1), QTime(0, 0), QTimeZone::utc());
    return static_cast<double>(day.toSecsSinceEpoch()) + hour * 3600.0 + minute * 60.0 + seconds;
}

// Samples numbered from `first`, so a misplaced sample shows.
inline PCM16Bytes ramp(std::int64_t frames, std::int64_t first)
{
    PCM16Bytes bytes(static_cast<std::size_t>(2 * frames));
    for (std::int64_t k = 0; k < frames; ++k) {
        // Values run from 1 to 30000, so no sample is zero and each fits a positive int16. For
        // example, first 29999 gives 30000 and then 1.
        const auto v = static_cast<std::uint16_t>((first + k) % 30000 + 1);
        bytes[2 * k] = static_cast<std::uint8_t>(v & 0xff);
        bytes[2 * k + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    return bytes;
}

inline std::int16_t sampleAt(const PCM16Bytes& bytes, std::int64_t index)
{
    return static_cast<std::int16_t>(bytes[2 * index] | (bytes[2 * index + 1] << 8));
}

} // namespace velmo::test
