#include "live/capture/buffer_time_stamper.h"

#include <cmath>

namespace velmo
{

namespace
{

// A host time older than this belongs to a stalled or replayed buffer, not to the one arriving now.
constexpr double freshHostTimeSeconds = 2.0;

} // namespace

double BufferTimeStamper::startTime(const AudioBufferTimeStamp& stamp, std::size_t frameCount,
                                    std::uint32_t sampleRate, double wallNow, double uptimeNow)
{
    if (stamp.hostUptime) {
        const double age = uptimeNow - *stamp.hostUptime;
        if (std::isfinite(age) && age >= 0 && age < freshHostTimeSeconds)
            return wallNow - age;
    }
    // Without a usable stamp the buffer is taken to end as it arrives.
    const double arrival = wallNow - static_cast<double>(frameCount) / sampleRate;
    if (!stamp.sampleTime || !std::isfinite(*stamp.sampleTime))
        return arrival;
    if (!anchor_)
        // On a sample of the epoch's grid: every later stamp then sits on whole samples, which keeps the
        // cutter's positions exact despite the rounding of times near 2e9 s.
        anchor_ = Anchor{*stamp.sampleTime, std::round(arrival * sampleRate) / sampleRate};
    return (*stamp.sampleTime - anchor_->sample) / sampleRate + anchor_->unix;
}

} // namespace velmo
