// The clip being recorded: at most 15 s of 16-bit mono audio in a store reserved when recording starts,
// filled on the audio thread and read on the main thread.
#pragma once

#include "ft8/audio/pcm16_audio_clip.h"

#include <QMutex>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmo
{

class BoundedPCM16ClipBuffer
{
  public:
    static constexpr int maximumSeconds = 15;

    // False for a rate outside 8,000 ... 192,000 Hz or while a recording runs.
    bool start(std::uint32_t sampleRate);
    // Whole frames only; audio beyond the capacity is dropped. Never allocates.
    void append(const std::uint8_t* bytes, std::int64_t byteCount);
    double durationSeconds() const;
    bool isFull() const;
    // Ends the recording; the clip when at least one byte was recorded.
    std::optional<PCM16AudioClip> finish();
    void discard();

  private:
    mutable QMutex lock_;
    std::vector<std::uint8_t> storage_;
    std::int64_t usedBytes_ = 0;
    std::int64_t maximumBytes_ = 0;
    std::uint32_t sampleRate_ = 0;
    bool recording_ = false;
};

} // namespace velmo
