#pragma once

// Where a candidate's frame lies in a WAV file. The payload-symbol file entries and the batch's shared
// audio both cut frames by these rules, so a batch attempt reads exactly what the entry would read.

#include "ft8/audio/wav_audio_file.h"
#include "ft8/sync/sync_result.h"

#include <cstdint>
#include <optional>

namespace velmo
{

// `span` frames in all: `leading` zero frames, then `readCount` frames of the file from `readStart`, then
// zeros up to `span`.
struct FramePlacement {
    std::int64_t span = 0;
    std::int64_t leading = 0;
    std::int64_t readStart = 0;
    std::int64_t readCount = 0;
};

// An FT8 frame may start up to 2 s before the file and end up to 1.2 s after it; an FT4 frame must lie
// wholly inside the file. Nothing for a placement outside that, a rate that is not whole, a base tone
// out of range or a channel the file does not have.
std::optional<FramePlacement> ft8FramePlacement(const WAVAudioFile& file, const FT8SyncResult& candidate);
std::optional<FramePlacement> ft4FramePlacement(const WAVAudioFile& file, const FT4SyncResult& candidate);

} // namespace velmo
