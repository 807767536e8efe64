/*
 * Tests the digital page's whole-file FT8 and FT4 scan of a WAV recording, driven through the
 * workbench fixture. Choosing a file may start a scan, and the tests read its status text, result,
 * progress and cancellation token from workbench.state, either right away or after settle() or
 * waitUntil(). They cover when a scan starts on its own, which actions end a running scan,
 * stopping after a section, a file that changes on disk during the scan, and saving the JSON
 * report. Each save takes its path from a panel answer queued before the save is pressed.
 */
#include "common/killed_write.h"
#include "common/queue_blocker.h"
#include "ft8/report/digital_decode_report_builder.h"
#include "ft8/scan/ft8_recording_scan.h"
#include "recording/recording_fixtures.h"
#include "recording/scan_status.h"
#include "support/file_write_queues.h"
#include "support/full_file_system.h"
#include "support/isolated_text.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

using WholeFileScan = test::WorkbenchTest;

// Its base name shows up in the finished status text and, without its ".wav", in the suggested
// report name.
const char* const realFile = "191111_110130.wav";

TEST_F(WholeFileScan, RealRecordingIsScannedAtOnceAndItsReportMatchesTheBenchmarkDriver)
{
    const QString path = test::realRecording(realFile);
    // The checks that follow expect the automatic FT8 scan to have finished during choose(), with
    // progress and total both at 1.
    choose(path);
    const DigitalPageState& s = workbench.state;
    EXPECT_EQ(s.ft8.scan.status, QString("Whole-file FT8 scan finished for ") + realFile + ".");
    ASSERT_TRUE(s.ft8.scan.result);
    EXPECT_TRUE(s.ft8.scan.result->completed);
    EXPECT_EQ(s.ft8.scan.progress, 1);
    EXPECT_EQ(s.ft8.scan.total, 1);
    // This is a lower bound, so the test still holds if the decoder reads more messages from the
    // recording.
    EXPECT_GE(s.ft8.scan.result->readableMessages().size(), 3u);

    const QString target = files.path("report.json");
    // The fake panel answers each request from this queue, so the path must be pushed before the
    // save is pressed.
    panels->answers.push_back(target);
    workbench.saveDigitalDecodeReport(DigitalSlotMode::ft8);
    // The report is written asynchronously, and the status text stays empty until the write has
    // ended.
    ASSERT_TRUE(test::waitUntil([&] { return !s.ft8.scan.reportStatus.text.isEmpty(); }));
    EXPECT_EQ(s.ft8.scan.reportStatus.text,
              "Saved FT8 result report to " + isolatedText(u"report.json") + ".");
    // For example, "191111_110130.wav" becomes "Velmo-FT8-191111_110130.json": a fixed prefix, the
    // mode, and the base name.
    EXPECT_EQ(panels->requests.back().request.suggestedName, "Velmo-FT8-191111_110130.json");
    // Saving the FT8 report must leave the FT4 slot's report status untouched.
    EXPECT_TRUE(s.ft4.scan.reportStatus.text.isEmpty());

    // What the benchmark driver writes for the same file: a fresh scan, the same builder, version "unknown".
    FT8ScanCancellation token;
    // This scan is independent of the page: it runs on the same path with its own token and no
    // optional limits.
    const FT8RecordingScanResult scan = FT8RecordingScan::scan(path.toStdString(), token, std::nullopt, {});
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray pageBytes = saved.readAll();
    // Decoding the saved bytes allows a field-by-field comparison; the byte comparison below then
    // also requires the encoding to be deterministic.
    const DigitalDecodeReport page = DigitalDecodeReport::decode(pageBytes.toStdString());
    DigitalDecodeReport bench =
        DigitalDecodeReportBuilder::ft8(scan, realFile, "unknown", std::chrono::system_clock::now());
    // Only the moment of writing may differ between the two runs.
    bench.generatedAtUTC = page.generatedAtUTC;
    EXPECT_EQ(page, bench);
    const std::vector<std::uint8_t> benchBytes = bench.encodedData();
    EXPECT_EQ(pageBytes, QByteArray(reinterpret_cast<const char*>(benchBytes.data()), benchBytes.size()));
}

TEST_F(WholeFileScan, AutomaticStartOnlyForFilesThatHoldATransmissionAndAtMostThirtySeconds)
{
    struct Case {
        DigitalSlotMode mode;
        double duration;
        bool scans;
    };
    // FT8 scans at 30.0 s but not at 30.1 s, and 10.0 s is too short. FT4 scans at 7.5 s but not
    // at 4.0 s.
    const Case cases[] = {
        {DigitalSlotMode::ft8, 30.0, true},  {DigitalSlotMode::ft8, 30.1, false},
        {DigitalSlotMode::ft8, 10.0, false}, {DigitalSlotMode::ft4, 7.5, true},
        {DigitalSlotMode::ft4, 4.0, false},
    };
    for (const Case& c : cases) {
        selection.setMode(c.mode);
        // The name is built from the duration, so each case chooses a path not chosen before, for
        // example "auto-30.1.wav".
        choose(files.silence(c.duration, QString("auto-%1.wav").arg(c.duration)));
        const DigitalPageState& s = workbench.state;
        const bool ft8Scanned = s.ft8.scan.result.has_value();
        const bool ft4Scanned = s.ft4.scan.result.has_value();
        EXPECT_EQ(ft8Scanned, c.scans && c.mode == DigitalSlotMode::ft8) << c.duration;
        EXPECT_EQ(ft4Scanned, c.scans && c.mode == DigitalSlotMode::ft4) << c.duration;
        // A skipped file is silent: no error text appears in either slot's status.
        if (!c.scans) {
            EXPECT_EQ(s.ft8.scan.status, "") << "no manual-entry error for a short file";
            EXPECT_EQ(s.ft4.scan.status, "");
        }
    }
}

TEST_F(WholeFileScan, FileChoiceClearResultAndLeavingThePageEndARunningScan)
{
    const QString path = test::realRecording(realFile);
    struct Case {
        const char* name;
        std::function<void()> act;
        QString status;
    };
    // Each action must cancel the running scan. The expected status after settle() is empty for a
    // new file choice, the scanning text for clear result, and a closing notice for leaving the
    // page.
    const std::vector<Case> cases = {
        {"file choice", [&] { workbench.wavFileChosen(files.silence(3.0)); }, ""},
        {"clear result", [&] { workbench.clearResult(); },
         "Scanning consecutive sections of the selected local WAV…"},
        {"leave page", [&] { workbench.leavePage(); }, "Scan stopped because this page was closed."},
    };
    for (const Case& c : cases) {
        panels->answers.push_back(path);
        workbench.chooseWAVFile();
        // The scan starts asynchronously, and its token appears in the state only once the scan
        // has begun.
        ASSERT_TRUE(test::waitUntil([&] { return workbench.state.ft8.scan.cancellation != nullptr; }));
        // The test keeps its own shared copy so it can still check the token after the state has
        // dropped its copy.
        const std::shared_ptr<FT8ScanCancellation> token = workbench.state.ft8.scan.cancellation;
        c.act();
        EXPECT_TRUE(token->isCancelled()) << c.name;
        // The token and the search flag are cleared at once by the action, before settle() lets
        // the old scan wind down.
        EXPECT_FALSE(workbench.state.ft8.scan.cancellation) << c.name;
        EXPECT_FALSE(workbench.state.ft8.search.inProgress) << c.name;
        settle();
        EXPECT_EQ(workbench.state.ft8.scan.status, c.status) << c.name;
        // A result that arrives late from the cancelled scan must not be shown.
        EXPECT_FALSE(workbench.state.ft8.scan.result) << c.name << ": the old scan's result is dropped";
        // This resets the page, so the next case's file choice starts from an empty FT8 slot.
        workbench.clearResult();
    }
}

TEST_F(WholeFileScan, StopEndsAfterTheCurrentSection)
{
    selection.setMode(DigitalSlotMode::ft4);
    choose(files.silence(4.0));
    // The 60-second file is beyond the automatic limit, so only the explicit call below starts its
    // FT8 scan.
    choose(files.silence(60.0, "long.wav"));
    workbench.scanWholeRecording(DigitalSlotMode::ft8);
    // The token is set synchronously by the start call, so the test can stop the scan right away.
    ASSERT_TRUE(workbench.state.ft8.scan.cancellation);
    workbench.stopScan(DigitalSlotMode::ft8);
    EXPECT_EQ(workbench.state.ft8.scan.status, "Stopping after the current section…");
    settle();
    const DigitalPageState& s = workbench.state;
    ASSERT_TRUE(s.ft8.scan.result);
    const int done = static_cast<int>(s.ft8.scan.result->segments.size());
    // The stop may land after the last section, so both outcomes are accepted. With 2 sections
    // done, for example, the text reads "Scan stopped after 2 section(s); partial results are
    // shown."
    if (s.ft8.scan.result->completed)
        EXPECT_EQ(s.ft8.scan.status, "Whole-file FT8 scan finished for long.wav.");
    else
        EXPECT_EQ(s.ft8.scan.status,
                  QString("Scan stopped after %1 section(s); partial results are shown.").arg(done));
}

TEST_F(WholeFileScan, AFailingSectionShowsTheFinishedSectionsAndItsError)
{
    // The file passes its analysis, then changes on disk before the scan reads its second section.
    const QString path = files.ft8FloatSignal(30.0, -1, "changing.wav");
    selection.setMode(DigitalSlotMode::ft4);
    choose(path);
    // The same path is rewritten here, after the choice but before the explicit scan reads it.
    files.ft8FloatSignal(30.0, 20.0, "changing.wav");
    workbench.scanWholeRecording(DigitalSlotMode::ft8);
    settle();
    const DigitalPageState& s = workbench.state;
    ASSERT_TRUE(s.ft8.scan.result);
    // The first section was decoded before the failure, so one section and one message survive.
    EXPECT_EQ(s.ft8.scan.result->segments.size(), 1u);
    EXPECT_EQ(s.ft8.scan.result->readableMessages().size(), 1u);
    // The error sentence is appended after the partial-results sentence.
    EXPECT_EQ(s.ft8.scan.status, "Scan stopped after 1 section(s); partial results are shown. The WAV file "
                                 "contains invalid audio samples.");
}

TEST_F(WholeFileScan, AScanWhoseFirstSectionFailsShowsOnlyTheError)
{
    const QString path = files.ft8FloatSignal(30.0, -1, "first-bad.wav");
    selection.setMode(DigitalSlotMode::ft4);
    choose(path);
    // Unlike the previous test, the rewrite here makes the very first section fail.
    files.ft8FloatSignal(30.0, 5.0, "first-bad.wav");
    workbench.scanWholeRecording(DigitalSlotMode::ft8);
    settle();
    const DigitalPageState& s = workbench.state;
    EXPECT_EQ(s.ft8.scan.status, "The WAV file contains invalid audio samples.");
    EXPECT_FALSE(s.ft8.scan.result) << "no empty result, so no report to save";
    const size_t panelsShown = panels->requests.size();
    workbench.saveDigitalDecodeReport(DigitalSlotMode::ft8);
    // With no result there is nothing to save, so no panel is requested.
    EXPECT_EQ(panels->requests.size(), panelsShown);
}

TEST_F(WholeFileScan, ReportSaveFailuresAndCancelledPanels)
{
    choose(files.ft8Signal(15.0, "band.40m.wav"));
    const DigitalPageState& s = workbench.state;
    ASSERT_TRUE(s.ft8.scan.result);
    const size_t panelsShown = panels->requests.size();
    workbench.saveDigitalDecodeReport(DigitalSlotMode::ft4);
    // Only FT8 has a result, so an FT4 save asks for no panel.
    EXPECT_EQ(panels->requests.size(), panelsShown) << "no FT4 result to save";

    // The folder does not exist, so the write fails; the status then carries the prefix followed
    // by the cause.
    panels->answers.push_back(files.path("missing-folder/report.json"));
    workbench.saveDigitalDecodeReport(DigitalSlotMode::ft8);
    ASSERT_TRUE(test::waitUntil([&] { return !s.ft8.scan.reportStatus.text.isEmpty(); }));
    EXPECT_TRUE(s.ft8.scan.reportStatus.text.startsWith("Could not save FT8 result report: "))
        << s.ft8.scan.reportStatus.text.toStdString();
    // Only ".wav" is removed from the name, so "band.40m.wav" becomes "Velmo-FT8-band.40m.json".
    EXPECT_EQ(panels->requests.back().request.suggestedName, "Velmo-FT8-band.40m.json");

    // This leaves a leftover file from an interrupted write in the folder of kept.json and returns
    // its path.
    const QString killed = test::leaveKilledWrite(QFileInfo(files.path("kept.json")).path());
    panels->answers.push_back(files.path("kept.json"));
    workbench.saveDigitalDecodeReport(DigitalSlotMode::ft8);
    ASSERT_TRUE(test::waitUntil([&] {
        return s.ft8.scan.reportStatus.text ==
               "Saved FT8 result report to " + isolatedText(u"kept.json") + ".";
    }));
    EXPECT_FALSE(QFile::exists(killed)); // the chosen folder swept
    // A nullopt answer stands for a cancelled panel.
    panels->answers.push_back(std::nullopt);
    workbench.saveDigitalDecodeReport(DigitalSlotMode::ft8);
    // Two event-loop passes give any queued work a chance to run; the status must still show the
    // previous save.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(s.ft8.scan.reportStatus.text, "Saved FT8 result report to " + isolatedText(u"kept.json") + ".");
}

// Save report pressed again while the first report waits on the chosen files' queue: no second panel, the
// press told that its save is still under way, and the first report written.
TEST_F(WholeFileScan, ASecondReportSaveWhileTheFirstIsWrittenIsToldSo)
{
    choose(files.ft8Signal(15.0, "band.40m.wav"));
    const DigitalPageState& s = workbench.state;
    ASSERT_TRUE(s.ft8.scan.result);
    const size_t panelsShown = panels->requests.size();
    panels->answers.push_back(files.path("first.json"));
    panels->answers.push_back(files.path("second.json"));
    // Lives until the test ends: its job may still be waking when it is released.
    test::QueueBlocker held(chosenFileQueue());
    workbench.saveDigitalDecodeReport(DigitalSlotMode::ft8);
    // waiting() turns true once the first report's job sits queued behind the blocker.
    ASSERT_TRUE(test::waitUntil([&] { return workbench.reportSave(DigitalSlotMode::ft8).waiting(); }));
    workbench.saveDigitalDecodeReport(DigitalSlotMode::ft8);
    EXPECT_EQ(s.ft8.scan.reportStatus.text, "The save of the FT8 result report is still under way.");
    // Only the first press showed a panel, so the second queued answer is never taken.
    EXPECT_EQ(panels->requests.size(), panelsShown + 1);
    held.release();
    ASSERT_TRUE(test::waitUntil([&] { return !workbench.reportSave(DigitalSlotMode::ft8).underWay(); }));
    EXPECT_EQ(s.ft8.scan.reportStatus.text,
              "Saved FT8 result report to " + isolatedText(u"first.json") + ".");
    // The second press wrote nothing.
    EXPECT_FALSE(QFile::exists(files.path("second.json")));
}

TEST_F(WholeFileScan, AReportSavedOntoAFullDiskFailsAndLeavesTheEarlierFile)
{
    choose(files.ft8Signal(15.0, "band.40m.wav"));
    const DigitalPageState& s = workbench.state;
    ASSERT_TRUE(s.ft8.scan.result);
    test::FullFileSystem disk;
    // The earlier content is placed before the disk is filled.
    ASSERT_TRUE(disk.put("report.json", "earlier report"));
    disk.fill();
    panels->answers.push_back(disk.path("report.json"));
    workbench.saveDigitalDecodeReport(DigitalSlotMode::ft8);
    ASSERT_TRUE(test::waitUntil([&] { return !s.ft8.scan.reportStatus.text.isEmpty(); }));
    // The status is read after the disk is released, and cause() still gives the failure's text.
    disk.release();
    EXPECT_EQ(s.ft8.scan.reportStatus.text, "Could not save FT8 result report: " + disk.cause());
    QFile file(disk.path("report.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The failed write left the earlier bytes in place.
    EXPECT_EQ(file.readAll(), "earlier report");
}

// The arguments are the mode, the number of finished sections, the completed flag, an optional
// error, and the file name.
TEST(WholeFileScanStatus, FinishedStoppedAndFailedSections)
{
    EXPECT_EQ(wholeFileScanStatus(FT8RecordingMode::texts, 2, true, std::nullopt, "night.wav"),
              "Whole-file FT8 scan finished for night.wav.");
    EXPECT_EQ(wholeFileScanStatus(FT4RecordingMode::texts, 3, false, std::nullopt, "night.wav"),
              "FT4 scan stopped after 3 section(s); partial results are shown.");
    EXPECT_EQ(
        wholeFileScanStatus(FT8RecordingMode::texts, 1, false,
                            QString("The WAV file contains invalid audio samples."), "n.wav"),
        "Scan stopped after 1 section(s); partial results are shown. The WAV file contains invalid audio "
        "samples.");
    // With no finished section, only the error is shown.
    EXPECT_EQ(wholeFileScanStatus(FT4RecordingMode::texts, 0, false, QString("The WAV file is unreadable."),
                                  "n.wav"),
              "The WAV file is unreadable.");
}

} // namespace
} // namespace velmo
