#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace velmo
{

// Decides when the open input is gone: missing at two checks in a row, at least a second apart.
struct AudioInputPresenceWatchdog {
    static constexpr double checkIntervalSeconds = 1.0;

    std::optional<double> lastCheckUptime;
    std::int64_t consecutiveMissing = 0;

    // True when the device is to be treated as gone. Runs `isPresent` at most once per interval.
    bool poll(double nowUptime, const std::function<bool()>& isPresent);

    bool operator==(const AudioInputPresenceWatchdog&) const = default;
};

} // namespace velmo
