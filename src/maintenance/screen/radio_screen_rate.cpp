/*
 * Paces frame requests to one per requestInterval and turns delivered-frame counts into a rate,
 * closing a measuring window only once at least a second has passed.
 */
#include "maintenance/screen/radio_screen_rate.h"

namespace velmo::RadioScreenRate
{

std::chrono::duration<double> pauseAfter(std::chrono::duration<double> elapsed)
{
    const auto rest = requestInterval - elapsed;
    // For example, 0.05 s elapsed leaves 0.075 s to wait, while 0.2 s gives a negative rest, so
    // zero.
    return rest.count() > 0 ? rest : std::chrono::duration<double>::zero();
}

QString streamingStatus(double framesPerSecond, double responseMilliseconds)
{
    return QString::asprintf("Direct live video \u00b7 %.1f frames/s \u00b7 %.0f ms frame response",
                             framesPerSecond, responseMilliseconds);
}

void Window::restart(Clock::time_point now)
{
    frames = 0;
    started = now;
}

std::optional<double> Window::record(Clock::time_point now)
{
    ++frames;
    const std::chrono::duration<double> elapsed = now - started;
    if (elapsed.count() < 1.0)
        return std::nullopt;
    const double rate = double(frames) / elapsed.count();
    restart(now);
    return rate;
}

} // namespace velmo::RadioScreenRate
