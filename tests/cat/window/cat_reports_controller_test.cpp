/*
 * Tests of CATReportsController, which saves one probe attempt's report, or a bundle of the whole
 * history, to a path chosen in a file panel. It writes on the chosen-file queue rather than the
 * window's thread and puts the outcome in state.reportSaveMessage. Fake file panels answer from a
 * queue of paths. A QueueBlocker on the chosen-file queue holds writes so tests can see saves
 * waiting, the order they finish in, and how a repeated press is refused. Each test ends by
 * installing a null FilePanels so the fake does not carry into later tests.
 */
#include "cat/window/cat_reports_controller.h"
#include "common/fake_file_panels.h"
#include "common/queue_blocker.h"
#include "common/wait_until.h"
#include "support/file_write_queues.h"
#include "support/isolated_text.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmo::test
{
namespace
{

TEST(CATReports, SavesReportsAndBundlesWithTheirSentences)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CATWindowState state;
    CATReportsController reports(state, QStringLiteral("vTest"), {});
    auto panels = fakes::FakeFilePanels::install();

    ProbeAttempt attempt;
    // A fixed start time makes the suggested filename predictable, as checked below.
    attempt.startedAt = QDateTime::fromString("2025-03-04T05:06:07Z", Qt::ISODate);
    attempt.model = "G90";
    attempt.report = "Started (UTC): x";
    state.attemptHistory.append(attempt);
    const QString path = dir.filePath(attempt.suggestedFilename());
    panels->answers.push_back(path);
    reports.saveReportOf(attempt.id);
    // The save finishes on another queue, so the test waits until a message appears.
    ASSERT_TRUE(waitUntil([&] { return !state.reportSaveMessage.text.isEmpty(); }));
    EXPECT_EQ(panels->requests.back().request.suggestedName, attempt.suggestedFilename());
    EXPECT_EQ(state.reportSaveMessage.text,
              "Saved " + isolatedText(u"Velmo-CAT-G90-20250304-050607.txt") + ".");
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file holds the attempt's exported report as kept in the history.
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), state.attemptHistory.find(attempt.id)->exportReport());

    // The bundle's name starts with the attempts prefix. It is saved into a folder that does not
    // exist, so the write fails with "Could not save reports: ".
    const auto [bundle, name] = reports.prepareBundle();
    EXPECT_TRUE(name.startsWith("Velmo-CAT-Attempts-"));
    panels->answers.push_back(dir.filePath("missing/" + name));
    reports.saveAllReports();
    ASSERT_TRUE(waitUntil([&] { return state.reportSaveMessage.text.startsWith("Could not"); }));
    EXPECT_TRUE(state.reportSaveMessage.text.startsWith("Could not save reports: "));

    // Clearing the history also clears the last save message.
    reports.clearHistory();
    EXPECT_EQ(state.reportSaveMessage.text, "");
    FilePanels::install(nullptr);
}

// The write waits on the queue of chosen files, not on the window's thread: with the queue held, the panels
// are answered and nothing is on disk; the bundle's save waits behind the report's and each is told in its
// turn.
TEST(CATReports, SavesWriteOffTheWindowsThreadInPressOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CATWindowState state;
    CATReportsController reports(state, QStringLiteral("vTest"), {});
    QStringList told;
    // Collects each non-empty message, in order, every time the controller signals a change.
    QObject::connect(&reports, &CATReportsController::changed, [&] {
        if (!state.reportSaveMessage.text.isEmpty())
            told << state.reportSaveMessage.text;
    });
    ProbeAttempt attempt;
    attempt.model = "G90";
    attempt.report = "Started (UTC): x";
    state.attemptHistory.append(attempt);
    auto panels = fakes::FakeFilePanels::install();
    // Answers are taken in panel order: the report gets one.txt and the bundle gets two.txt.
    panels->answers = {dir.filePath("one.txt"), dir.filePath("two.txt")};

    // Holding the queue lets both panels answer while neither write runs.
    QueueBlocker disk(chosenFileQueue());
    reports.saveReportOf(attempt.id);
    reports.saveAllReports();
    ASSERT_TRUE(waitUntil(
        [&] { return reports.reportSave(attempt.id)->waiting() && reports.bundleSave().waiting(); }));
    EXPECT_FALSE(QFile::exists(dir.filePath("one.txt")));
    EXPECT_FALSE(QFile::exists(dir.filePath("two.txt")));
    // Nothing is told until a write has actually run.
    EXPECT_TRUE(told.isEmpty());

    // Once released, the writes run in press order, so the report's message comes before the
    // bundle's.
    disk.release();
    ASSERT_TRUE(waitUntil([&] { return told.size() == 2; })) << told.join('|').toStdString();
    EXPECT_EQ(told, QStringList({"Saved " + isolatedText(u"one.txt") + ".",
                                 "Saved " + isolatedText(u"two.txt") + "."}));
    QFile second(dir.filePath("two.txt"));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    // two.txt is the bundle, so it holds the attempt header of the history.
    EXPECT_TRUE(second.readAll().contains("===== Attempt ")) << "the bundle of the history";
    EXPECT_TRUE(QFile::exists(dir.filePath("one.txt")));
    FilePanels::install(nullptr);
}

// Save report… or Save all reports… pressed again while its save is under way (its panel, its write): no
// second panel, the press told the save is still going on; another attempt's report is saved all the same.
TEST(CATReports, APressWhileItsSaveIsUnderWayIsToldSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CATWindowState state;
    CATReportsController reports(state, QStringLiteral("vTest"), {});
    ProbeAttempt first;
    first.model = "G90";
    first.report = "Started (UTC): x";
    // A copy given a new id, so the history holds two distinct attempts.
    ProbeAttempt second = first;
    second.id = QUuid::createUuid();
    state.attemptHistory.append(first);
    state.attemptHistory.append(second);
    auto panels = fakes::FakeFilePanels::install();
    // Panel answers in order: first report, bundle, second report.
    for (const char* name : {"first.txt", "bundle.txt", "second.txt"})
        panels->answers.push_back(dir.filePath(name));
    // Lives until the test ends: its job may still be waking when it is released.
    QueueBlocker disk(chosenFileQueue());
    reports.saveReportOf(first.id);
    reports.saveAllReports();
    ASSERT_TRUE(
        waitUntil([&] { return reports.reportSave(first.id)->waiting() && reports.bundleSave().waiting(); }));
    // A repeat press while its save waits is refused with a message. No third panel is opened, so
    // requests stays at 2.
    reports.saveReportOf(first.id);
    EXPECT_EQ(state.reportSaveMessage.text, "The save of the report is still under way.");
    reports.saveAllReports();
    EXPECT_EQ(state.reportSaveMessage.text, "The save of all reports is still under way.");
    EXPECT_EQ(panels->requests.size(), 2u);
    // Another attempt's save is independent of the one already waiting, so it opens a panel and
    // takes the third answer.
    reports.saveReportOf(second.id);
    ASSERT_TRUE(waitUntil([&] { return reports.reportSave(second.id)->waiting(); }));
    disk.release();
    // Once the write ends, the save is no longer under way, the message is the second report's,
    // and all three files exist.
    ASSERT_TRUE(waitUntil([&] { return !reports.reportSave(second.id)->underWay(); }));
    EXPECT_EQ(state.reportSaveMessage.text, "Saved " + isolatedText(u"second.txt") + ".");
    for (const char* name : {"first.txt", "bundle.txt", "second.txt"})
        EXPECT_TRUE(QFile::exists(dir.filePath(name))) << name;
    FilePanels::install(nullptr);
}

} // namespace
} // namespace velmo::test
