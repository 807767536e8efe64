// The newest 16 s of live audio and a rolling waterfall of its last 15 s, drawn once per second of audio.
// Used on the cycle queue only, so it has no lock.
#pragma once

#include "ft8/audio/wav_waterfall_analyzer.h"
#include "live/cycles/live_digital_captured_cycle.h"

#include <cstdint>
#include <optional>

namespace velmo
{

class LiveWaterfallBuffer
{
  public:
    static constexpr double historySeconds = 15.0;
    static constexpr double maximumStoredSeconds = 16.0;
    static constexpr double refreshSeconds = 1.0;
    static constexpr double maximumGapSeconds = 0.25;

    void reset();
    // Stores the buffer (starting afresh after a rate change or a jump in time of more than 0.25 s) and
    // returns a new waterfall when one is due and could be drawn.
    std::optional<WAVWaterfall> append(const PCM16Bytes& samples, double startTime, std::uint32_t sampleRate);

    std::int64_t storedFrames() const { return static_cast<std::int64_t>(pcm16_.size() / 2); }

  private:
    std::uint32_t sampleRate_ = 0;
    PCM16Bytes pcm16_;
    std::optional<double> expectedNextTime_;
    std::optional<double> lastRenderedTime_;
};

} // namespace velmo
