// Bounded queues of captured cycles that wait: the driver's waiting queue and the monitor's delivery buffer.
#pragma once

#include "live/cycles/live_digital_captured_cycle.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace velmo
{

class LiveDigitalCycleQueue
{
  public:
    static constexpr int maximumPending = 4;

    // Adds the cycle, or lets it replace a waiting copy of the same slot (mode and start) unless only the
    // waiting copy has its following audio. True exactly when the oldest waiting cycle was dropped for room.
    bool enqueue(LiveDigitalCapturedCycle cycle);
    // The oldest waiting cycle, removed; absent when none waits.
    std::optional<LiveDigitalCapturedCycle> dequeue();

    int count() const { return static_cast<int>(pending_.size()); }
    bool isEmpty() const { return pending_.empty(); }
    // Oldest first.
    const std::deque<LiveDigitalCapturedCycle>& pending() const { return pending_; }

  private:
    std::deque<LiveDigitalCapturedCycle> pending_;
};

struct LiveDigitalCycleDrain {
    std::vector<LiveDigitalCapturedCycle> cycles; // oldest first
    std::int64_t dropped = 0;
};

// Between the capture queue and the page: cycles not yet taken, and how many a full queue pushed out.
struct LiveDigitalCycleDeliveryBuffer {
    LiveDigitalCycleQueue cycles;
    std::int64_t droppedSinceDrain = 0;

    void append(LiveDigitalCapturedCycle cycle);
    // Every waiting cycle, oldest first, and the drop count since the last drain, which starts over at 0.
    LiveDigitalCycleDrain drain();
};

} // namespace velmo
