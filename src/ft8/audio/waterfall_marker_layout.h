#pragma once

#include "ft8/audio/wav_waterfall_analyzer.h"

#include <optional>

namespace velmo
{

// Where and when a decoded signal sits, in the time base of the waterfall it is drawn on.
struct WaterfallDecodeMarker {
    double startSeconds = 0;
    double durationSeconds = 0;
    double baseFrequencyHz = 0;
};

struct WaterfallMarkerPoint {
    double xFraction = 0; // 0 at the lower frequency, 1 at the upper
    double yFraction = 0; // 0 at the waterfall's start, 1 at its end
    bool clippedAtStart = false;

    bool operator==(const WaterfallMarkerPoint&) const = default;
};

struct WaterfallMarkerLayout {
    // Nothing for non-finite or inverted geometry, a base outside the band, or no overlap in time.
    static std::optional<WaterfallMarkerPoint> point(const WaterfallDecodeMarker& marker,
                                                     const WAVWaterfall& waterfall);
};

} // namespace velmo
