/*
 * Keeps up to four captured cycles waiting in arrival order and merges copies of the same slot.
 * The delivery buffer wraps that queue and counts the cycles pushed out between drains.
 */
#include "live/cycles/live_digital_cycle_queue.h"

#include "live/cycles/wrapping_counter.h"

#include <algorithm>

namespace velmo
{

bool LiveDigitalCycleQueue::enqueue(LiveDigitalCapturedCycle cycle)
{
    const auto sameSlot =
        std::find_if(pending_.begin(), pending_.end(), [&](const LiveDigitalCapturedCycle& p) {
            // A slot is mode and start time together, so the same start in the other mode is a
            // separate cycle.
            return p.mode == cycle.mode && p.startedAt == cycle.startedAt;
        });
    if (sameSlot != pending_.end()) {
        // A late copy without following audio never replaces one that has it.
        if (cycle.followingPCM16Samples || !sameSlot->followingPCM16Samples)
            *sameSlot = std::move(cycle);
        return false;
    }
    bool dropped = false;
    // Replacing a waiting copy never drops anything; only a new slot arriving while four wait
    // pushes out the oldest, so a fifth distinct slot drops the first.
    if (static_cast<int>(pending_.size()) >= maximumPending) {
        pending_.pop_front();
        dropped = true;
    }
    pending_.push_back(std::move(cycle));
    return dropped;
}

std::optional<LiveDigitalCapturedCycle> LiveDigitalCycleQueue::dequeue()
{
    if (pending_.empty())
        return std::nullopt;
    std::optional<LiveDigitalCapturedCycle> oldest = pending_.front();
    pending_.pop_front();
    return oldest;
}

void LiveDigitalCycleDeliveryBuffer::append(LiveDigitalCapturedCycle cycle)
{
    // The count grows by one for each pushed-out cycle and wraps instead of overflowing.
    if (cycles.enqueue(std::move(cycle)))
        droppedSinceDrain = wrappingAdd(droppedSinceDrain);
}

LiveDigitalCycleDrain LiveDigitalCycleDeliveryBuffer::drain()
{
    LiveDigitalCycleDrain result;
    while (auto cycle = cycles.dequeue())
        result.cycles.push_back(std::move(*cycle));
    result.dropped = droppedSinceDrain;
    droppedSinceDrain = 0;
    return result;
}

} // namespace velmo
