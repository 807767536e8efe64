/*
 * Places a decoded signal's marker on a waterfall as fractions of its width and height, or gives
 * nothing when the geometry is unusable or the marker misses the waterfall in time.
 */
#include "ft8/audio/waterfall_marker_layout.h"

#include <algorithm>
#include <cmath>

namespace velmo
{

std::optional<WaterfallMarkerPoint> WaterfallMarkerLayout::point(const WaterfallDecodeMarker& marker,
                                                                 const WAVWaterfall& waterfall)
{
    const double start = waterfall.startSeconds;
    const double duration = waterfall.durationSeconds;
    const double lower = waterfall.lowerFrequencyHz;
    const double upper = waterfall.upperFrequencyHz;
    const double base = marker.baseFrequencyHz;
    // Checking start + duration as well rejects a finite start and duration whose sum overflows to
    // infinity.
    const bool usable = std::isfinite(start) && std::isfinite(start + duration) && duration > 0 &&
                        std::isfinite(lower) && std::isfinite(upper) && lower < upper &&
                        std::isfinite(marker.startSeconds) && std::isfinite(marker.durationSeconds) &&
                        marker.durationSeconds > 0 && std::isfinite(base) && lower <= base && base <= upper;
    if (!usable)
        return std::nullopt;
    if (!(marker.startSeconds + marker.durationSeconds > start && marker.startSeconds < start + duration))
        return std::nullopt;
    // Example: a band of 200–3200 Hz and a base of 1700 give x 0.5; a waterfall from 0 s for 15 s
    // and a marker from −1 s give y 0 with clippedAtStart set.
    return WaterfallMarkerPoint{(base - lower) / (upper - lower),
                                std::max(0.0, (marker.startSeconds - start) / duration),
                                marker.startSeconds < start};
}

} // namespace velmo
