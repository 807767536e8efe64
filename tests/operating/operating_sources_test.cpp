#include "operating/operating_sources.h"

#include "common/qt_printers.h"

#include <gtest/gtest.h>

namespace velmo
{
namespace
{

using DigitalSlotMode::ft4;

TEST(OperatingSources, HuntObservationsComeFromTheWAVScanOfTheWorkspaceMode)
{
    std::vector<LiveDigitalDecodedCycle> history(1);
    history[0].messages.push_back({0, 0, 900, "CQ Q7LIV FN42", std::nullopt});
    FT8RecordingScanResult ft8Scan;
    ft8Scan.segments.resize(2);
    FT8ValidatedCandidate heard{};
    heard.sync.baseFrequencyHz = 1234.5;
    heard.message.text = std::string("CQ Q1ABC FN42");
    ft8Scan.segments[1].batch.validated = {heard};

    OperatingReceiveSource source;
    source.wavChosen = true;
    source.liveCycleHistory = &history;
    source.ft8RecordingResult = &ft8Scan;
    auto observations = OperatingSources::huntObservations(source);
    ASSERT_EQ(observations.size(), 1);
    EXPECT_EQ(observations[0].text, "CQ Q1ABC FN42");
    EXPECT_EQ(observations[0].mode, "FT8");
    EXPECT_EQ(observations[0].cycle, 1);
    EXPECT_EQ(observations[0].audioHz, 1234.5);

    // FT4 selected before its scan ran: nothing.
    source.waterfallMode = ft4;
    EXPECT_TRUE(OperatingSources::huntObservations(source).isEmpty());
    // Live capture on: the history, whatever file is open.
    source.liveCycleCapture = true;
    observations = OperatingSources::huntObservations(source);
    ASSERT_EQ(observations.size(), 1);
    EXPECT_EQ(observations[0].text, "CQ Q7LIV FN42");
    EXPECT_EQ(observations[0].cycle, 0);
}

} // namespace
} // namespace velmo
