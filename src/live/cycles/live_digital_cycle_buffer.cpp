/*
 * Collects time-stamped PCM16 buffers into one slot-sized store at a time, with one mutex around
 * all state. append maps each sample's time to a slot number k and an offset within that slot,
 * then copies runs of samples into place. When a later slot begins, finishCurrent decides whether
 * the old slot is complete enough to deliver. If the new slot directly follows, the closed cycle
 * stays pending until the new slot's first seconds arrive, and those seconds are attached as its
 * following audio in a second delivery. start and stop reset the run.
 */
#include "live/cycles/live_digital_cycle_buffer.h"

#include "digital/digital_mode_rules.h"
#include "ft8/audio/sample_rate.h"
#include "ft8/protocol/digital_mode_protocol.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmo
{

namespace
{

constexpr double positionToleranceFrames = 0.05;

bool usableRate(std::uint32_t rate)
{
    return isSupportedSampleRate(rate);
}

std::int64_t roundedFrames(double seconds, std::uint32_t rate)
{
    return std::llround(seconds * rate);
}

// Truncation keeps a limit from exceeding its seconds: 0.01 s at 48,000 Hz gives 480 frames.
std::int64_t truncatedFrames(double seconds, std::uint32_t rate)
{
    return static_cast<std::int64_t>(seconds * rate);
}

} // namespace

std::int64_t LiveDigitalCycleBuffer::slotFrames(DigitalSlotMode mode, std::uint32_t sampleRate)
{
    return roundedFrames(periodSeconds(mode), sampleRate);
}

bool LiveDigitalCycleBuffer::start(DigitalSlotMode mode, std::uint32_t sampleRate)
{
    // The rate is checked before anything changes, so a refused start keeps the current run.
    if (!usableRate(sampleRate))
        return false;
    QMutexLocker locker(&lock_);
    mode_ = mode;
    sampleRate_ = sampleRate;
    resetRun();
    return true;
}

void LiveDigitalCycleBuffer::stop()
{
    QMutexLocker locker(&lock_);
    mode_.reset();
    sampleRate_ = 0;
    resetRun();
}

std::int64_t LiveDigitalCycleBuffer::internalGapFrames() const
{
    QMutexLocker locker(&lock_);
    return internalGapFrames_;
}

std::int64_t LiveDigitalCycleBuffer::runGapFrames() const
{
    QMutexLocker locker(&lock_);
    return runGapFrames_;
}

// Callers hold lock_. shrink_to_fit frees the slot store between runs.
void LiveDigitalCycleBuffer::resetRun()
{
    slotIndex_.reset();
    storage_.clear();
    storage_.shrink_to_fit();
    firstWritten_ = nothingWritten;
    lastWritten_ = 0;
    internalGapFrames_ = 0;
    runGapFrames_ = 0;
    precedingPCM16Samples_.reset();
    pendingFollowingCycle_.reset();
}

void LiveDigitalCycleBuffer::beginSlot(std::int64_t slot, std::int64_t frames)
{
    slotIndex_ = slot;
    // Two bytes per frame, zero-filled so any frame that is never written stays silent.
    storage_.assign(static_cast<std::size_t>(2 * frames), 0);
    firstWritten_ = nothingWritten;
    lastWritten_ = 0;
    internalGapFrames_ = 0;
}

std::vector<LiveDigitalCapturedCycle> LiveDigitalCycleBuffer::append(const PCM16Bytes& samples,
                                                                     double startTime)
{
    QMutexLocker locker(&lock_);
    std::vector<LiveDigitalCapturedCycle> completed;
    if (!mode_ || sampleRate_ == 0 || !std::isfinite(startTime) || startTime < 0)
        return completed;
    const auto byteCount = static_cast<std::int64_t>(samples.size());
    // Each buffer must hold whole samples, at least one and at most one second of audio (2 × rate
    // bytes).
    if (byteCount < 2 || byteCount % 2 != 0 || byteCount > 2 * static_cast<std::int64_t>(sampleRate_))
        return completed;

    const DigitalSlotMode mode = *mode_;
    const double p = periodSeconds(mode);
    const double r = sampleRate_;
    const std::int64_t frames = slotFrames(mode, sampleRate_);
    const std::int64_t contextFrames =
        roundedFrames(DigitalModeRules::of(mode).liveFollowingSeconds, sampleRate_);
    const std::int64_t followingLimit = truncatedFrames(followingLimitSeconds, sampleRate_);
    const std::int64_t n = byteCount / 2;

    std::int64_t i = 0;
    while (i < n) {
        // A twentieth of a sample absorbs the rounding of Unix times near 2e9 s (about a hundredth of a
        // sample at 48 kHz), which would otherwise move whole buffers by one sample and open false holes.
        const double t = startTime + static_cast<double>(i) / r + positionToleranceFrames / r;
        const auto k = static_cast<std::int64_t>(std::floor(t / p));
        // The rest of the buffer is dropped along with it.
        if (slotIndex_ && *slotIndex_ > k)
            break; // audio of a slot already closed
        if (!slotIndex_ || k > *slotIndex_) {
            // Any jump forward closes the current slot; the preceding and following context
            // survives only when the new slot is exactly k + 1.
            const bool adjacent = slotIndex_ && k == *slotIndex_ + 1;
            std::optional<LiveDigitalCapturedCycle> closed = finishCurrent(mode, frames);
            if (closed)
                completed.push_back(*closed);
            if (adjacent) {
                // Only a delivered slot of full length supplies its last livePrecedingSeconds as
                // the new slot's preceding audio.
                if (closed && static_cast<std::int64_t>(closed->pcm16Samples.size()) == 2 * frames) {
                    const std::size_t context = static_cast<std::size_t>(
                        2 * roundedFrames(DigitalModeRules::of(mode).livePrecedingSeconds, sampleRate_));
                    precedingPCM16Samples_ =
                        PCM16Bytes(closed->pcm16Samples.end() - context, closed->pcm16Samples.end());
                } else {
                    precedingPCM16Samples_.reset();
                }
                // If the closed slot was refused, closed is empty and nothing stays pending.
                pendingFollowingCycle_ = std::move(closed);
            } else {
                pendingFollowingCycle_.reset();
                precedingPCM16Samples_.reset();
            }
            beginSlot(k, frames);
        }

        const double offsetFrames = std::floor(r * (t - static_cast<double>(k) * p));
        const std::int64_t o =
            std::clamp(static_cast<std::int64_t>(offsetFrames), std::int64_t{0}, frames - 1);
        // The copy stops at the slot's end: with F frames, a buffer landing at offset F - 100 puts
        // 100 samples here, and the next pass maps the rest to slot k + 1.
        const std::int64_t c = std::min(frames - o, n - i);
        if (c <= 0)
            break;
        std::memcpy(storage_.data() + 2 * o, samples.data() + 2 * i, static_cast<std::size_t>(2 * c));

        if (firstWritten_ == nothingWritten)
            firstWritten_ = o;
        // Only a write that starts beyond everything written so far counts a hole. Overlapping or
        // earlier writes add nothing, and audio missing before the first write is the lead, not a
        // gap.
        if (lastWritten_ > 0 && o > lastWritten_) {
            internalGapFrames_ += o - lastWritten_;
            runGapFrames_ += o - lastWritten_;
        }
        lastWritten_ = std::max(o + c, lastWritten_);

        // Once the new slot reaches contextFrames, the pending cycle is resolved either way. It is
        // delivered only if the new slot's own missing start plus its holes stay within
        // followingLimit.
        if (pendingFollowingCycle_ && lastWritten_ >= contextFrames) {
            if (firstWritten_ + internalGapFrames_ <= followingLimit) {
                LiveDigitalCapturedCycle second = *pendingFollowingCycle_;
                second.followingPCM16Samples =
                    PCM16Bytes(storage_.begin(), storage_.begin() + 2 * contextFrames);
                completed.push_back(std::move(second));
            }
            pendingFollowingCycle_.reset();
        }
        i += c;
    }
    return completed;
}

std::optional<LiveDigitalCapturedCycle> LiveDigitalCycleBuffer::finishCurrent(DigitalSlotMode mode,
                                                                              std::int64_t frames) const
{
    // A slot that received no audio is never delivered.
    if (!slotIndex_ || firstWritten_ == nothingWritten)
        return std::nullopt;
    const std::int64_t lead = firstWritten_;
    const std::int64_t tail = frames - lastWritten_;
    const std::int64_t edgeLimit = truncatedFrames(edgeLimitSeconds, sampleRate_);
    const std::int64_t totalLimit = truncatedFrames(totalLimitSeconds, sampleRate_);
    // lead and tail are the frames missing at each end. Each must stay within edgeLimit, and
    // together with the inner holes within totalLimit.
    if (lead > edgeLimit || tail > edgeLimit || lead + tail + internalGapFrames_ > totalLimit)
        return std::nullopt;
    LiveDigitalCapturedCycle cycle;
    cycle.mode = mode;
    cycle.startedAt = periodSeconds(mode) * static_cast<double>(*slotIndex_);
    cycle.sampleRate = sampleRate_;
    cycle.pcm16Samples = storage_;
    cycle.precedingPCM16Samples = precedingPCM16Samples_;
    return cycle;
}

} // namespace velmo
