// Frame pacing and the frame-rate measurement of a live view.
#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

namespace velmo::RadioScreenRate
{

using Clock = std::chrono::steady_clock;

// At most one request every 0.125 seconds, measured from the start of the previous request.
inline constexpr std::chrono::duration<double> requestInterval{0.125};

// How long to wait after a request that took `elapsed` (request to delivered frame) before the next.
std::chrono::duration<double> pauseAfter(std::chrono::duration<double> elapsed);

// "Direct live video · 7.8 frames/s · 42 ms frame response"
QString streamingStatus(double framesPerSecond, double responseMilliseconds);

// Counts delivered frames; once a window of at least one second has passed it closes the window and
// gives its rate.
struct Window {
    int64_t frames = 0;
    Clock::time_point started = Clock::now();

    void restart(Clock::time_point now);
    // Counts one frame delivered at `now`; the measured rate when this frame closed the window.
    std::optional<double> record(Clock::time_point now);
};

} // namespace velmo::RadioScreenRate
