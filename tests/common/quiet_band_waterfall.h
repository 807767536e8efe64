#pragma once
// A quiet 15-s waterfall over 200–4000 Hz for the cycle view's tests: what they click and draw on.

#include "ft8/audio/wav_waterfall_analyzer.h"

#include <vector>

namespace velmo::test
{

inline WAVWaterfall quietBandWaterfall()
{
    WAVWaterfall waterfall{};
    waterfall.durationSeconds = 15;
    waterfall.lowerFrequencyHz = 200;
    waterfall.upperFrequencyHz = 4000;
    waterfall.windowDurationSeconds = 0.5;
    waterfall.rowsDBFS = std::vector<std::vector<float>>(30, std::vector<float>(64, -70.0f));
    return waterfall;
}

} // namespace velmo::test
