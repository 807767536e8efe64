/*
 * Checks the pending-cycle queue and the delivery buffer in front of it. The queue holds four
 * cycles, keyed by mode and start time. It drops the oldest cycle on overflow and keeps whichever
 * copy of a cycle carries following audio. The delivery buffer hands over its cycles and its drop
 * count once per drain.
 */
#include "live/cycles/live_digital_cycle_queue.h"

#include <gtest/gtest.h>

namespace velmo::test
{
namespace
{

LiveDigitalCapturedCycle cycle(double startedAt, bool following = false,
                               DigitalSlotMode mode = DigitalSlotMode::ft8)
{
    LiveDigitalCapturedCycle c;
    c.mode = mode;
    c.startedAt = startedAt;
    c.sampleRate = 8000;
    c.pcm16Samples = PCM16Bytes(4, static_cast<std::uint8_t>(startedAt));
    if (following)
        c.followingPCM16Samples = PCM16Bytes(2, 7);
    return c;
}

std::vector<double> starts(const LiveDigitalCycleQueue& queue)
{
    std::vector<double> out;
    for (const auto& c : queue.pending())
        out.push_back(c.startedAt);
    return out;
}

TEST(LiveDigitalCycleQueue, FifthCycleDropsTheOldest)
{
    LiveDigitalCycleQueue queue;
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(queue.enqueue(cycle(15.0 * i)));
    EXPECT_TRUE(queue.enqueue(cycle(60)));
    EXPECT_EQ(starts(queue), (std::vector<double>{15, 30, 45, 60}));
    EXPECT_EQ(queue.dequeue()->startedAt, 15);
    EXPECT_EQ(queue.count(), 3);
}

TEST(LiveDigitalCycleQueue, CopyWithFollowingAudioWinsWhicheverComesFirst)
{
    LiveDigitalCycleQueue first;
    first.enqueue(cycle(0));
    EXPECT_FALSE(first.enqueue(cycle(15)));
    // The copy with following audio replaces the plain entry at 0 in place, without growing the
    // queue or reporting a drop.
    EXPECT_FALSE(first.enqueue(cycle(0, true)));
    ASSERT_EQ(first.count(), 2);
    EXPECT_TRUE(first.pending()[0].followingPCM16Samples); // replaced in place, still first

    LiveDigitalCycleQueue second;
    second.enqueue(cycle(0, true));
    // A plain copy that arrives after the one with following audio is ignored.
    EXPECT_FALSE(second.enqueue(cycle(0)));
    ASSERT_EQ(second.count(), 1);
    EXPECT_TRUE(second.pending()[0].followingPCM16Samples);
}

TEST(LiveDigitalCycleQueue, SameStartInAnotherModeIsAnotherEntry)
{
    LiveDigitalCycleQueue queue;
    queue.enqueue(cycle(0, false, DigitalSlotMode::ft8));
    queue.enqueue(cycle(0, false, DigitalSlotMode::ft4));
    EXPECT_EQ(queue.count(), 2);
}

TEST(LiveDigitalCycleDeliveryBuffer, DrainHandsOverCyclesAndDropCountOnce)
{
    LiveDigitalCycleDeliveryBuffer buffer;
    for (int i = 0; i < 6; ++i)
        buffer.append(cycle(15.0 * i));
    const LiveDigitalCycleDrain drained = buffer.drain();
    // Six appends against a four-cycle limit drop the cycles at 0 and 15, so the one at 30 leads.
    EXPECT_EQ(drained.dropped, 2);
    ASSERT_EQ(drained.cycles.size(), 4u);
    EXPECT_EQ(drained.cycles.front().startedAt, 30);
    // A drain empties the buffer and resets the drop count.
    const LiveDigitalCycleDrain again = buffer.drain();
    EXPECT_TRUE(again.cycles.empty());
    EXPECT_EQ(again.dropped, 0);
}

} // namespace
} // namespace velmo::test
