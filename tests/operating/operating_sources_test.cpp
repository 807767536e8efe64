/*
 * Checks OperatingSources::huntObservations, which picks the observations the hunt ranks from
 * either the live cycle history or the scanned cycles of a WAV file, depending on the
 * OperatingReceiveSource flags. The first test builds a one-message scan by hand and switches the
 * mode and capture flags. The second scans three real recordings, converts them with
 * decodedCycles, and requires the observations and their ranking to match a direct read of the
 * scan result.
 */
#include "operating/operating_sources.h"

#include "common/qt_printers.h"
#include "digital/scanned_cycles.h"
#include "ft8/scan/ft8_recording_scan.h"

#include <gtest/gtest.h>

namespace velmo
{
namespace
{

using DigitalSlotMode::ft4;

TEST(OperatingSources, HuntObservationsComeFromTheWAVScanOfTheWorkspaceMode)
{
    std::vector<LiveDigitalDecodedCycle> history(1);
    // A live message (id 0, time 0, 900 Hz) that must not appear while the WAV scan is the source.
    history[0].messages.push_back({0, 0, 900, "CQ Q7LIV FN42", std::nullopt});
    FT8RecordingScanResult ft8Scan;
    // Two segments with the message only in segment 1, so the test shows the segment index
    // becoming the observation's cycle.
    ft8Scan.segments.resize(2);
    FT8ValidatedCandidate heard{};
    heard.sync.baseFrequencyHz = 1234.5;
    heard.message.text = std::string("CQ Q1ABC FN42");
    ft8Scan.segments[1].batch.validated = {heard};
    const std::vector<LiveDigitalDecodedCycle> scanned = decodedCycles(ft8Scan);
    const std::vector<LiveDigitalDecodedCycle> noFT4Scan;

    OperatingReceiveSource source;
    // WAV chosen with capture off: the scanned cycles are read and the history is ignored. The
    // mode comes out as FT8 and the frequency is the sync base frequency.
    source.wavChosen = true;
    source.liveCycleHistory = &history;
    source.scannedCycles = &scanned;
    auto observations = OperatingSources::huntObservations(source);
    ASSERT_EQ(observations.size(), 1);
    EXPECT_EQ(observations[0].text, "CQ Q1ABC FN42");
    EXPECT_EQ(observations[0].mode, "FT8");
    EXPECT_EQ(observations[0].cycle, 1);
    EXPECT_EQ(observations[0].audioHz, 1234.5);

    // FT4 selected before its scan ran: nothing.
    source.waterfallMode = ft4;
    source.scannedCycles = &noFT4Scan;
    EXPECT_TRUE(OperatingSources::huntObservations(source).isEmpty());
    // Live capture on: the history, whatever file is open.
    source.liveCycleCapture = true;
    observations = OperatingSources::huntObservations(source);
    ASSERT_EQ(observations.size(), 1);
    EXPECT_EQ(observations[0].text, "CQ Q7LIV FN42");
    EXPECT_EQ(observations[0].cycle, 0);
}

// The scan result of three real recordings read as the hunt read it before the scans became cycles: every
// readable message with its unpacked text, the segment index as the cycle.
TEST(OperatingSources, TheHuntOfRealScannedCyclesRanksAsTheScanResultDid)
{
    // Segments of the three files are appended in order, so segment indexes, and with them cycles,
    // run on across files.
    FT8RecordingScanResult joined;
    for (const char* name : {"test_01.wav", "test_02.wav", "test_03.wav"}) {
        FT8ScanCancellation token;
        const FT8RecordingScanResult part = FT8RecordingScan::scan(
            std::string(VELMO_TEST_DATA_DIR) + "/ft8-real/20m_busy/" + name, token, std::nullopt, {});
        ASSERT_FALSE(part.failure) << name;
        joined.segments.insert(joined.segments.end(), part.segments.begin(), part.segments.end());
    }
    QList<DigitalHuntPlanner::Observation> fromResult;
    // The reference list: each segment's readable messages in order, with the segment index as the
    // cycle and the sync base frequency as the audio.
    for (std::size_t j = 0; j < joined.segments.size(); ++j)
        for (const FT8ValidatedCandidate& c : joined.segments[j].batch.readableMessages())
            fromResult.push_back({QString::fromStdString(*c.message.text), "FT8", static_cast<qint64>(j),
                                  c.sync.baseFrequencyHz});

    const std::vector<LiveDigitalDecodedCycle> cycles = decodedCycles(joined);
    OperatingReceiveSource source;
    source.wavChosen = true;
    source.scannedCycles = &cycles;
    const QList<DigitalHuntPlanner::Observation> observations = OperatingSources::huntObservations(source);
    // Compared element by element, so both the content and the order must agree.
    ASSERT_EQ(observations.size(), fromResult.size());
    for (qsizetype i = 0; i < observations.size(); ++i) {
        EXPECT_EQ(observations[i].text, fromResult[i].text);
        EXPECT_EQ(observations[i].mode, fromResult[i].mode);
        EXPECT_EQ(observations[i].cycle, fromResult[i].cycle);
        EXPECT_EQ(observations[i].audioHz, fromResult[i].audioHz);
    }
    // The recordings must give at least five candidates, and ranking both lists must give the same
    // result.
    const QList<DigitalHuntPlanner::Candidate> ranked = DigitalHuntPlanner::rank(observations, {});
    EXPECT_GE(ranked.size(), 5);
    EXPECT_EQ(ranked, DigitalHuntPlanner::rank(fromResult, {}));
}

} // namespace
} // namespace velmo
