/*
 * Places a moment in the FT8 / FT4 slot grid by flooring its time by the mode's period, and
 * formats UTC clock texts. Both functions are stateless and reject moments that are not finite.
 */
#include "live/cycles/digital_slot_clock.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace velmo
{

std::optional<DigitalSlotSnapshot> DigitalSlotClock::snapshot(double at, DigitalSlotMode mode)
{
    if (!std::isfinite(at))
        return std::nullopt;
    const double p = periodSeconds(mode);
    const double n = std::floor(at / p);
    const double perMinute = slotsPerMinute(mode);
    // fmod keeps the sign of n, so a moment before 1970 gives n = -1 and slot -1, which is
    // corrected to perMinute - 1, the last slot of the previous minute.
    double slot = std::fmod(n, perMinute);
    if (slot < 0)
        slot += perMinute;
    DigitalSlotSnapshot s;
    s.mode = mode;
    s.slotInUTCMinute = static_cast<std::int64_t>(slot);
    s.startedAt = n * p;
    s.nextStartsAt = n * p + p;
    // The clamp absorbs rounding that puts at - n·p a hair outside 0 ... p.
    s.elapsedSeconds = std::max(0.0, std::min(at - n * p, p));
    s.remainingSeconds = p - s.elapsedSeconds;
    return s;
}

QString DigitalSlotClock::utcText(double at, bool milliseconds)
{
    if (!std::isfinite(at))
        return {};
    // A microsecond of slack keeps 07.25 from reading as 07.249 after the multiplication.
    const auto ms = static_cast<qint64>(std::floor(at * 1000.0 + 1e-3));
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
    // zzz prints three digits, cut and not rounded, because ms was floored.
    return time.toString(milliseconds ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
}

} // namespace velmo
