/*
 * Checks the pure cycle-workspace rules that the card uses: how many whole transmissions fit from
 * each cycle start up to the mode's scan limit, and the captions, button labels and accessible
 * names built for cycles and their message counts.
 */
#include "recording/cycle_workspace.h"

#include "common/qt_printers.h"

#include <gtest/gtest.h>

namespace velmo
{
namespace
{

using DigitalSlotMode::ft4;
using DigitalSlotMode::ft8;

TEST(CycleWorkspace, CountsWholeTransmissionsFromCycleStartsUpToTheScanLimit)
{
    struct Case {
        std::optional<double> duration;
        DigitalSlotMode mode;
        std::int64_t cycles;
    };
    // A cycle counts only if a whole transmission fits after its start: FT8 needs 12.64 s, so
    // 27.64 s fits starts 0 and 15; FT4 needs 5.04 s, so 12.63 s fits starts 0 and 7.5; and 600 s
    // yields 40 and 80.
    const Case cases[] = {
        {std::nullopt, ft8, 0}, {12.64, ft8, 1},  {12.63, ft8, 0},  {12.63, ft4, 2},
        {27.64, ft8, 2},        {27.63, ft8, 1},  {10.0, ft8, 0},   {10.0, ft4, 1},
        {5.03, ft4, 0},         {600.0, ft8, 40}, {600.0, ft4, 80},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CycleWorkspace::cycleCount(c.duration, c.mode), c.cycles)
            << c.duration.value_or(-1) << " " << rawValue(c.mode);
    EXPECT_EQ(CycleWorkspace::noCycleText(true, ft8), "This file is too short for a FT8 decode cycle.");
    EXPECT_EQ(CycleWorkspace::noCycleText(false, ft4), "Choose a local WAV file to begin.");
}

TEST(CycleWorkspace, CaptionEndsAtTheFileEnd)
{
    // The second FT8 cycle starts at 15 s but ends at the 27.6 s file end, while an FT4 cycle in a
    // long file runs its full 7.5 s.
    EXPECT_EQ(CycleWorkspace::cycleCaption(ft8, 1, 27.64),
              "Cycle 2 · file time 15.0–27.6 s · audio 200–4000 Hz");
    EXPECT_EQ(CycleWorkspace::cycleCaption(ft4, 0, 600), "Cycle 1 · file time 0.0–7.5 s · audio 200–4000 Hz");
}

TEST(CycleWorkspace, AStoppedScanCountsItsFinishedCyclesAndLeavesTheRestPending)
{
    // A finished cycle with no messages counts 0, and an index past the stopped results or an
    // empty history also gives 0.
    std::vector<LiveDigitalDecodedCycle> stopped(3); // three of forty sections
    stopped[1].messages.resize(2);
    EXPECT_EQ(CycleWorkspace::cycleMessageCount(stopped, 1), 2);
    EXPECT_EQ(CycleWorkspace::cycleMessageCount(stopped, 0), 0);
    EXPECT_EQ(CycleWorkspace::cycleMessageCount(stopped, 3), 0);
    EXPECT_EQ(CycleWorkspace::cycleMessageCount({}, 0), 0);
    EXPECT_EQ(CycleWorkspace::cycleButtonLabel(1, 2), "Cycle 2 · 2");
    // A missing count shows as pending on the button and as not decoded yet in the accessible
    // name.
    EXPECT_EQ(CycleWorkspace::cycleButtonLabel(3, std::nullopt), "Cycle 4 · pending");
    EXPECT_EQ(CycleWorkspace::cycleButtonAccessibleName(ft8, 1, 2), "FT8 cycle 2, 2 decoded messages");
    EXPECT_EQ(CycleWorkspace::cycleButtonAccessibleName(ft4, 3, std::nullopt),
              "FT4 cycle 4, not decoded yet");
}

} // namespace
} // namespace velmo
