/*
 * Drives the workbench's WAV choice through the fake open panel and checks the page state each
 * path leaves behind. The paths are a finished analysis with summary, spectrum and first-cycle
 * waterfall, a cancelled panel, two overlapping choices, a file that is not audio, a cleared
 * result, waterfall cycle limits, and section snapshots with the frequency map. Most tests call
 * choose, which queues a panel answer and waits for the analysis generation to rise. They then
 * call settle, which waits until no in-progress flag is set and the background pool has drained,
 * so assertions read the state after all deliveries have landed.
 */
#include "common/fake_file_panels.h"
#include "recording/digital_recording_workbench.h"
#include "recording/recording_fixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

using FileChoice = test::WorkbenchTest;

TEST_F(FileChoice, AnalysedFileShowsSummarySpectrumAndFirstCycleWaterfall)
{
    // choose queues this path as the panel's answer, so the single panel request asserted at the
    // end comes from this call.
    choose(files.ft8Signal(15.0, "night.wav"));
    const DigitalPageState& s = workbench.state;
    ASSERT_TRUE(s.wavSummary);
    EXPECT_EQ(s.wavStatus, "Local audio inspection complete.");
    EXPECT_EQ(s.wavFileName, "night.wav");
    EXPECT_EQ(s.wavURL->filename(), "night.wav");
    EXPECT_NEAR(s.wavSummary->durationSeconds, 15.0, 1e-9);
    ASSERT_TRUE(s.wavSpectrum);
    EXPECT_EQ(s.spectrumStatus, "Showing a loud section of this file.");
    // The selected start is taken from the delivered spectrum's own start, not left at a default.
    EXPECT_EQ(s.selectedSpectrumStart, s.wavSpectrum->startSeconds);
    ASSERT_TRUE(s.waterfall);
    EXPECT_EQ(s.waterfall->startSeconds, 0.0);
    EXPECT_EQ(s.waterfallStatus, "");
    // Exactly one panel request was made, and it was an open request, not a save.
    ASSERT_EQ(panels->requests.size(), 1u);
    EXPECT_FALSE(panels->requests[0].save);
}

TEST_F(FileChoice, CancelledPanelChangesNothing)
{
    // A nullopt answer is how the fake panel reports a cancelled choice.
    panels->answers.push_back(std::nullopt);
    workbench.chooseWAVFile();
    // No wait helper is needed because nothing was started; the generation staying at 0 shows no
    // analysis began.
    QCoreApplication::processEvents();
    EXPECT_EQ(workbench.state.wavAnalysisGeneration, 0);
    EXPECT_EQ(workbench.state.wavStatus, "Choose a local WAV file to inspect its audio level.");
}

TEST_F(FileChoice, TwoQuickChoicesShowOnlyTheSecond)
{
    const QString first = files.ft8Signal(15.0, "first.wav");
    const QString second = files.silence(3.0, "second.wav");
    // Both answers are queued before either call, so the two analyses run at the same time.
    panels->answers = {first, second};
    workbench.chooseWAVFile();
    workbench.chooseWAVFile();
    // This waits for generation 2, not the first delivery; settle then lets any late result of the
    // first file arrive, and that result must not replace the second.
    ASSERT_TRUE(test::waitUntil([&] { return workbench.state.wavAnalysisGeneration == 2; }));
    settle();
    EXPECT_EQ(workbench.state.wavFileName, "second.wav");
    EXPECT_NEAR(workbench.state.wavSummary->durationSeconds, 3.0, 1e-9);
}

TEST_F(FileChoice, AnalysisErrorLeavesThePageIdleWithTheEngineText)
{
    const QString path = files.path("not-audio.wav");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 200 bytes of 'x' carry no RIFF header, so the analysis fails with the engine's own message.
    file.write(QByteArray(200, 'x'));
    file.close();
    choose(path);
    const DigitalPageState& s = workbench.state;
    EXPECT_EQ(s.wavStatus, "The selected file is not a RIFF/WAVE audio file.");
    EXPECT_FALSE(s.wavSummary);
    EXPECT_FALSE(s.wavURL);
    // With no analysis, the waterfall status goes back to its waiting text.
    EXPECT_EQ(s.waterfallStatus, "Waiting for local WAV analysis…");
}

TEST_F(FileChoice, ClearResultRestoresTheInitialTextsAndDropsWorkInFlight)
{
    choose(files.ft8Signal(15.0));
    // The map is requested and cleared without waiting, so its delivery arrives after clearResult
    // and must be discarded.
    workbench.buildWAVFrequencyMap();
    workbench.clearResult();
    settle();
    const DigitalPageState& s = workbench.state;
    EXPECT_FALSE(s.wavSummary);
    EXPECT_FALSE(s.wavURL);
    EXPECT_FALSE(s.wavFrequencyMap);
    EXPECT_EQ(s.frequencyMapStatus, "");
    EXPECT_EQ(s.wavStatus, "Choose a local WAV file to inspect its audio level.");
    EXPECT_EQ(s.waterfallStatus, "Choose a local WAV file to see its waterfall.");
}

TEST_F(FileChoice, WaterfallRendersOnlyCyclesWithAWholeTransmission)
{
    struct Case {
        DigitalSlotMode mode;
        double duration;
        int cycle;
        bool renders;
    };
    // With silent files only the length decides. FT8 cycle 1 would start at 15 s, past a 14 s
    // file. FT4 cycle 1 starts at 7.5 s and leaves 5.1 s, enough for a 5.04 s transmission. FT4
    // cycle 2 would start at 15 s, past 12.6 s.
    const Case cases[] = {
        {DigitalSlotMode::ft8, 14.0, 0, true},
        {DigitalSlotMode::ft8, 14.0, 1, false},
        {DigitalSlotMode::ft4, 12.6, 1, true},
        {DigitalSlotMode::ft4, 12.6, 2, false},
    };
    for (const Case& c : cases) {
        selection.setMode(c.mode);
        // The name includes the duration, so each case writes its own file.
        choose(files.silence(c.duration, QString("cycles-%1.wav").arg(c.duration)));
        selection.setCycle(c.cycle);
        workbench.renderWaterfall();
        settle();
        const DigitalPageState& s = workbench.state;
        EXPECT_FALSE(s.waterfallInProgress);
        if (c.renders) {
            ASSERT_TRUE(s.waterfall) << c.duration << " cycle " << c.cycle;
            // The expected start is the cycle index times the mode's period, e.g. FT4 cycle 1
            // starts at 7.5 s.
            EXPECT_NEAR(s.waterfall->startSeconds, periodSeconds(c.mode) * c.cycle, 1e-9);
        } else {
            EXPECT_FALSE(s.waterfall);
            EXPECT_EQ(s.waterfallStatus, "No decodable cycle at this file position.");
        }
    }
}

TEST_F(FileChoice, SectionSnapshotAndFrequencyMap)
{
    choose(files.ft8Signal(10.0));
    // 100 s is past the end of a 10 s file, so the snapshot is refused once the work runs.
    workbench.setSelectedSpectrumStart(100.0);
    workbench.inspectWAVSection();
    // The in-progress text is set synchronously, before any wait.
    EXPECT_EQ(workbench.state.spectrumStatus, "Inspecting selected audio section…");
    settle();
    EXPECT_EQ(workbench.state.spectrumStatus,
              "Choose a time that leaves enough audio for a frequency snapshot.");
    EXPECT_FALSE(workbench.state.wavSpectrum);

    workbench.setSelectedSpectrumStart(1.0);
    workbench.inspectWAVSection();
    settle();
    EXPECT_EQ(workbench.state.spectrumStatus, "Showing the selected section.");
    EXPECT_NEAR(workbench.state.wavSpectrum->startSeconds, 1.0, 1e-3);

    workbench.buildWAVFrequencyMap();
    settle();
    EXPECT_EQ(workbench.state.frequencyMapStatus,
              "Frequency map ready. Dark sections are quiet or below the measurement threshold.");
    // For this 10 s file the map holds 32 snapshots.
    EXPECT_EQ(workbench.state.wavFrequencyMap->snapshots.size(), 32u);

    // 0.05 s is 600 samples at 12 kHz, too short for a map, which is refused with its own status.
    choose(files.silence(0.05, "tiny.wav"));
    workbench.buildWAVFrequencyMap();
    settle();
    EXPECT_EQ(workbench.state.frequencyMapStatus, "This file is too short for a frequency map.");
}

} // namespace
} // namespace velmo
