/*
 * Counts checks in a row that found the open input missing, running isPresent at most once per
 * checkIntervalSeconds of uptime; the input counts as gone from the second miss.
 */
#include "live/capture/audio_input_presence_watchdog.h"

#include "live/cycles/wrapping_counter.h"

#include <cmath>

namespace velmo
{

bool AudioInputPresenceWatchdog::poll(double nowUptime, const std::function<bool()>& isPresent)
{
    if (!std::isfinite(nowUptime) || nowUptime < 0)
        return false;
    if (lastCheckUptime && nowUptime < *lastCheckUptime + checkIntervalSeconds)
        return false;
    lastCheckUptime = nowUptime;
    consecutiveMissing = isPresent() ? 0 : wrappingAdd(consecutiveMissing);
    return consecutiveMissing >= 2;
}

} // namespace velmo
