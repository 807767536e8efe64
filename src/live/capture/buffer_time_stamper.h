// Places each captured buffer on the UTC time line: by the host's capture time while that is fresh, else by
// the count of frames delivered since the input opened, anchored once on the wall clock, so callback jitter
// never shows as missing audio.
#pragma once

#include "live/capture/audio_capture_backend.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace velmo
{

class BufferTimeStamper
{
  public:
    // Seconds since 1970 of the buffer's first sample, given the two clocks read as the buffer arrived. The
    // first buffer with a frame count sets the anchor; later ones follow it whatever the wall clock does.
    double startTime(const AudioBufferTimeStamp& stamp, std::size_t frameCount, std::uint32_t sampleRate,
                     double wallNow, double uptimeNow);
    // A new input counts its frames from zero: the next frame count sets a new anchor.
    void reset() { anchor_.reset(); }

  private:
    struct Anchor {
        double sample = 0;
        double unix = 0;
    };

    std::optional<Anchor> anchor_;
};

} // namespace velmo
