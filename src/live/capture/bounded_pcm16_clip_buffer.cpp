/*
 * Records one bounded clip. start sizes and zero-fills the whole store for maximumSeconds up
 * front, append then only copies whole frames into it under the mutex until it is full, finish
 * hands out the used bytes as a clip and frees the store, and discard drops everything including
 * the rate.
 */
#include "live/capture/bounded_pcm16_clip_buffer.h"
#include "ft8/audio/sample_rate.h"

#include <algorithm>
#include <cstring>

namespace velmo
{

bool BoundedPCM16ClipBuffer::start(std::uint32_t sampleRate)
{
    if (!isSupportedSampleRate(sampleRate))
        return false;
    QMutexLocker locker(&lock_);
    if (recording_)
        return false;
    sampleRate_ = sampleRate;
    // Mono 16-bit is 2 bytes a frame: at 48,000 Hz this is 48,000 × 2 × 15 = 1,440,000 bytes.
    maximumBytes_ = static_cast<std::int64_t>(sampleRate) * 2 * maximumSeconds;
    storage_.assign(static_cast<std::size_t>(maximumBytes_), 0);
    usedBytes_ = 0;
    recording_ = true;
    return true;
}

void BoundedPCM16ClipBuffer::append(const std::uint8_t* bytes, std::int64_t byteCount)
{
    if (!bytes || byteCount <= 1)
        return;
    QMutexLocker locker(&lock_);
    if (!recording_ || usedBytes_ >= maximumBytes_)
        return;
    // Rounds down to whole frames and clips to the room left: 4,097 bytes with 100 bytes left
    // copies 100; with plenty left it copies 4,096.
    const std::int64_t count = std::min(byteCount / 2 * 2, maximumBytes_ - usedBytes_);
    std::memcpy(storage_.data() + usedBytes_, bytes, static_cast<std::size_t>(count));
    usedBytes_ += count;
}

double BoundedPCM16ClipBuffer::durationSeconds() const
{
    QMutexLocker locker(&lock_);
    if (sampleRate_ == 0)
        return 0;
    // Frames, not bytes: 96,000 used bytes at 48,000 Hz is 1 s.
    return static_cast<double>(usedBytes_ / 2) / sampleRate_;
}

bool BoundedPCM16ClipBuffer::isFull() const
{
    QMutexLocker locker(&lock_);
    return recording_ && usedBytes_ >= maximumBytes_;
}

std::optional<PCM16AudioClip> BoundedPCM16ClipBuffer::finish()
{
    QMutexLocker locker(&lock_);
    if (!recording_)
        return std::nullopt;
    recording_ = false;
    std::optional<PCM16AudioClip> clip;
    if (usedBytes_ >= 1)
        clip = PCM16AudioClip{sampleRate_,
                              std::vector<std::uint8_t>(storage_.begin(), storage_.begin() + usedBytes_)};
    storage_ = {};
    usedBytes_ = 0;
    maximumBytes_ = 0;
    return clip;
}

void BoundedPCM16ClipBuffer::discard()
{
    QMutexLocker locker(&lock_);
    recording_ = false;
    storage_ = {};
    usedBytes_ = 0;
    maximumBytes_ = 0;
    sampleRate_ = 0;
}

} // namespace velmo
