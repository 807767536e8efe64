/*
 * Checks the slot clock that divides each UTC minute into FT8 or FT4 slots. It covers parsing
 * exact mode names, the fixed mode order and per-minute slot counts, and snapshots just before and
 * exactly on slot boundaries. It also covers moments before 1970, non-finite moments, and UTC text
 * that must not follow the TZ variable.
 */
#include "live/cycles/digital_slot_clock.h"

#include "digital/digital_mode_rules.h"
#include "live_test_support.h"

#include <gtest/gtest.h>
#include <limits>

namespace velmo::test
{
namespace
{

TEST(DigitalSlotMode, RawValuesAreExactAndOrdered)
{
    EXPECT_EQ(digitalSlotModeFromRawValue("FT4"), DigitalSlotMode::ft4);
    EXPECT_EQ(digitalSlotModeFromRawValue("FT8"), DigitalSlotMode::ft8);
    // Matching is exact: lower case and leading spaces give no mode.
    EXPECT_FALSE(digitalSlotModeFromRawValue("ft8"));
    EXPECT_FALSE(digitalSlotModeFromRawValue(" FT8"));
    EXPECT_EQ(allDigitalSlotModes[0], DigitalSlotMode::ft8);
    EXPECT_EQ(allDigitalSlotModes[1], DigitalSlotMode::ft4);
    EXPECT_EQ(slotsPerMinute(DigitalSlotMode::ft4), 8);
    EXPECT_EQ(modeText(DigitalSlotMode::ft4), "FT4");
}

TEST(DigitalSlotClock, SnapshotsAtSlotBoundaries)
{
    // 14.999 s still lies in FT8's first 15 s slot, so slot 0 remains, with 0.001 s left.
    const auto before = DigitalSlotClock::snapshot(utc(12, 0, 14.999), DigitalSlotMode::ft8);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->slotInUTCMinute, 0);
    EXPECT_NEAR(before->remainingSeconds, 0.001, 1e-6);
    EXPECT_EQ(before->startedAt, utc(12, 0, 0));

    // A moment exactly on a boundary belongs to the new slot, with 0 s elapsed and the full 15 s
    // remaining.
    const auto on = DigitalSlotClock::snapshot(utc(12, 0, 15), DigitalSlotMode::ft8);
    ASSERT_TRUE(on);
    EXPECT_EQ(on->slotInUTCMinute, 1);
    EXPECT_EQ(on->elapsedSeconds, 0);
    EXPECT_EQ(on->remainingSeconds, 15);
    EXPECT_EQ(on->startedAt, utc(12, 0, 15));
    EXPECT_EQ(on->nextStartsAt, utc(12, 0, 30));

    // FT4 has 8 slots of 7.5 s each; 52.5 = 7 × 7.5, so this moment opens slot 7, which ends at
    // the next minute.
    const auto ft4 = DigitalSlotClock::snapshot(utc(12, 0, 52.5), DigitalSlotMode::ft4);
    ASSERT_TRUE(ft4);
    EXPECT_EQ(ft4->slotInUTCMinute, 7);
    EXPECT_EQ(ft4->startedAt, utc(12, 0, 52.5));
    EXPECT_EQ(ft4->nextStartsAt, utc(12, 1, 0));
}

TEST(DigitalSlotClock, MomentsBefore1970StayInTheMinute)
{
    // The slot index must be floored: one second before the epoch falls in the minute's last FT8
    // slot (index 3, from -15 to 0, with 1 s left), not at a negative index.
    const auto ft8 = DigitalSlotClock::snapshot(-1.0, DigitalSlotMode::ft8);
    ASSERT_TRUE(ft8);
    EXPECT_EQ(ft8->slotInUTCMinute, 3);
    EXPECT_EQ(ft8->startedAt, -15.0);
    EXPECT_EQ(ft8->remainingSeconds, 1.0);
    // A large negative moment with a fraction need only keep the index within FT4's 0..7.
    const auto ft4 = DigitalSlotClock::snapshot(-1e9 - 0.3, DigitalSlotMode::ft4);
    ASSERT_TRUE(ft4);
    EXPECT_GE(ft4->slotInUTCMinute, 0);
    EXPECT_LT(ft4->slotInUTCMinute, 8);
}

TEST(DigitalSlotClock, NonFiniteMomentsHaveNoSnapshot)
{
    EXPECT_FALSE(DigitalSlotClock::snapshot(std::numeric_limits<double>::quiet_NaN(), DigitalSlotMode::ft8));
    EXPECT_FALSE(DigitalSlotClock::snapshot(std::numeric_limits<double>::infinity(), DigitalSlotMode::ft4));
}

TEST(DigitalSlotClock, UTCTextIgnoresTheLocalZone)
{
    // A zone far from UTC would change the text if local time leaked in.
    qputenv("TZ", "Pacific/Auckland");
    EXPECT_EQ(DigitalSlotClock::utcText(utc(13, 5, 7.25)), "13:05:07");
    EXPECT_EQ(DigitalSlotClock::utcText(utc(13, 5, 7.25), true), "13:05:07.250");
    // 59.9996 s shows as 59, so seconds are not rounded up into the next minute.
    EXPECT_EQ(DigitalSlotClock::utcText(utc(23, 59, 59.9996)), "23:59:59");
    qunsetenv("TZ");
}

} // namespace
} // namespace velmo::test
