// Cuts the stamped live audio stream into complete UTC slots of one mode.
#pragma once

#include "ft8/protocol/digital_slot_mode.h"
#include "live/cycles/live_digital_captured_cycle.h"

#include <QMutex>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace velmo
{

class LiveDigitalCycleBuffer
{
  public:
    // Largest missing audio at either end of an accepted slot, and in all.
    static constexpr double edgeLimitSeconds = 0.15;
    static constexpr double totalLimitSeconds = 0.25;
    // A slot's second delivery needs the next slot heard from within this much of its boundary.
    static constexpr double followingLimitSeconds = 0.01;

    // sampleRate x periodSeconds, rounded half away from zero.
    static std::int64_t slotFrames(DigitalSlotMode mode, std::uint32_t sampleRate);

    // False, changing nothing, for a rate outside 8,000 ... 192,000 Hz; otherwise a fresh run.
    bool start(DigitalSlotMode mode, std::uint32_t sampleRate);
    // Ends the run; the slot in progress is never delivered.
    void stop();
    // One buffer of 16-bit little-endian mono samples whose first sample belongs to `startTime`
    // (seconds since 1970). Returns the cycles it completed, in order.
    std::vector<LiveDigitalCapturedCycle> append(const PCM16Bytes& samples, double startTime);

    // Holes skipped between writes in the slot being collected, and in every slot of this run.
    std::int64_t internalGapFrames() const;
    std::int64_t runGapFrames() const;

  private:
    static constexpr std::int64_t nothingWritten = std::numeric_limits<std::int64_t>::max();

    void resetRun();
    void beginSlot(std::int64_t slot, std::int64_t frames);
    std::optional<LiveDigitalCapturedCycle> finishCurrent(DigitalSlotMode mode, std::int64_t frames) const;

    mutable QMutex lock_;
    std::optional<DigitalSlotMode> mode_;
    std::uint32_t sampleRate_ = 0;
    std::optional<std::int64_t> slotIndex_;
    PCM16Bytes storage_;
    std::int64_t firstWritten_ = nothingWritten;
    std::int64_t lastWritten_ = 0;
    std::int64_t internalGapFrames_ = 0;
    std::int64_t runGapFrames_ = 0;
    std::optional<PCM16Bytes> precedingPCM16Samples_;
    std::optional<LiveDigitalCapturedCycle> pendingFollowingCycle_;
};

} // namespace velmo
