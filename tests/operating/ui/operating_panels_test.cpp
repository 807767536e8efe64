/*
 * Drives the cycle workspace card, the reply panel and the hunt panel against a real
 * DigitalOperatingController and DigitalRecordingWorkbench, then checks visible texts, counts and
 * controller state after clicks and typing. The fixture owns the defaults file in a temporary
 * directory, a shell, a selection, a workbench and a live cycle history. It feeds the controller
 * through lambda links that read these members each time they are called, so a test changes the
 * recording or the history and then calls refresh. Widgets are found by object name through small
 * helpers that treat a missing widget as not shown. A standalone test at the end makes the
 * settings path unwritable to check how a failed save is reported.
 */
#include "operating/digital_operating_controller.h"
#include "operating/ui/hunt_panel.h"
#include "operating/ui/operating_message_actions.h"
#include "operating/ui/reply_panel.h"
#include "recording/digital_recording_workbench.h"
#include "recording/ui/cycle_workspace_card.h"
#include "support/user_defaults.h"

#include "common/qt_printers.h"
#include "common/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

QString labelText(QWidget* root, const char* name)
{
    // A missing label yields a marker string naming it, so a failed lookup shows up in the
    // expectation's output instead of dereferencing null.
    auto* label = root->findChild<QLabel*>(name);
    return label ? label->text() : QString("<missing %1>").arg(name);
}

bool shown(QWidget* root, const char* name)
{
    // Absent widgets count as hidden; isVisibleTo(root) judges visibility relative to root, so it
    // works on panels that were never shown on screen.
    auto* widget = root->findChild<QWidget*>(name);
    return widget && widget->isVisibleTo(root);
}

int visibleCount(QWidget* root, const char* name)
{
    // Only children with this object name that are visible relative to root are counted, so hidden
    // rows that a panel keeps built do not add to the count.
    int count = 0;
    for (QWidget* widget : root->findChildren<QWidget*>(name))
        count += widget->isVisibleTo(root) ? 1 : 0;
    return count;
}

FT8ValidatedCandidate heard(double base, const char* text)
{
    // The candidate is value-initialised, and only the start time, base frequency and a standard
    // i3 1 message text are set, which is all the panels under test read here.
    FT8ValidatedCandidate c{};
    c.sync.startSeconds = 0.5;
    c.sync.baseFrequencyHz = base;
    c.message.status = FT8MessageUnpackStatus::standard;
    c.message.i3 = 1;
    c.message.text = std::string(text);
    return c;
}

// The operating state of one window over its own defaults, with the recording side it reads.
class OperatingPanelsTest : public ::testing::Test
{
  protected:
    // Members are built in declaration order: dir comes before defaults, whose file path it
    // supplies, and operating comes last, after everything its links reach through this.
    OperatingPanelsTest() : defaults(dir.filePath("defaults.ini")), operating(shell, defaults, links()) {}

    DigitalOperatingLinks links()
    {
        DigitalOperatingLinks l;
        // The source is rebuilt on every call, so it reflects the current WAV choice, mode,
        // history and the scanned cycles that the workbench holds for the selected mode.
        l.receiveSource = [this] {
            OperatingReceiveSource source;
            source.wavChosen = workbench.state.wavURL.has_value();
            source.liveCycleHistory = &history;
            source.waterfallMode = selection.mode();
            source.scannedCycles = &workbench.state.scannedCycles(selection.mode());
            return source;
        };
        l.setReceiveAudioHz = [this](double hz) { workbench.setReceiveAudioHz(hz); };
        // Returns the member at call time, so a test can flip logbookRead and see the change on
        // the next refresh.
        l.logbookRead = [this] { return logbookRead; };
        return l;
    }

    void hearLive(const QStringList& texts)
    {
        // Each message takes its index as its first field, and the pre-increment places the first
        // text at 450 Hz, the second at 500 Hz and so on in 50 Hz steps.
        LiveDigitalDecodedCycle cycle;
        double hz = 400;
        for (const QString& text : texts)
            cycle.messages.push_back(
                {static_cast<std::int64_t>(cycle.messages.size()), 0, hz += 50, text, {}});
        history.push_back(cycle);
    }

    void openFile(double seconds)
    {
        // Only the state fields are set and no file is read, so the path need not exist; a later
        // call overwrites the previous summary.
        workbench.state.wavURL = std::filesystem::path("/nonexistent/recording.wav");
        workbench.state.wavFileName = "recording.wav";
        WAVSignalSummary summary;
        summary.durationSeconds = seconds;
        workbench.state.wavSummary = summary;
    }

    static void screenshot(QWidget* widget, const QString& name)
    {
        // Without the environment variable no image is written, so the tests run the same whether
        // or not screenshots are wanted.
        const QByteArray folder = qgetenv("VELMO_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            widget->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name));
    }

    QTemporaryDir dir;
    UserDefaults defaults;
    ShellState shell;
    DigitalSelection selection;
    DigitalRecordingWorkbench workbench{shell, selection};
    std::vector<LiveDigitalDecodedCycle> history;
    bool logbookRead = true;
    DigitalOperatingController operating;
};

TEST_F(OperatingPanelsTest, WorkspaceCutsTheFileIntoCyclesOfTheMode)
{
    CycleWorkspaceCard card(workbench, operatingMessageActions(operating, {}));
    // Before any file is chosen the card shows the choose-a-file sentence.
    EXPECT_EQ(labelText(&card, "noCycleText"), "Choose a local WAV file to begin.");
    // 12.63 s falls just short of a whole FT8 transmission, and 12.64 s is the least that yields
    // one cycle.
    openFile(12.63);
    card.refresh();
    EXPECT_EQ(labelText(&card, "noCycleText"), "This file is too short for a FT8 decode cycle.");
    EXPECT_FALSE(shown(&card, "cycleButtonRow"));
    openFile(12.64);
    card.refresh();
    EXPECT_EQ(visibleCount(&card, "cycleButton"), 1);
    // 600 s gives 40 FT8 cycles, and after switching the same file to FT4 it gives 80.
    openFile(600);
    card.refresh();
    EXPECT_EQ(visibleCount(&card, "cycleButton"), 40);
    selection.setMode(DigitalSlotMode::ft4);
    card.refresh();
    EXPECT_EQ(visibleCount(&card, "cycleButton"), 80);
    selection.setMode(DigitalSlotMode::ft8);
    // The mode goes back to FT8 before the file is set, so the caption below describes an FT8
    // cycle with index 1, shown as Cycle 2, whose end is cut to the file end at 27.6 s.
    openFile(27.64);
    selection.setCycle(1);
    card.refresh();
    EXPECT_EQ(labelText(&card, "cycleCaption"), "Cycle 2 · file time 15.0–27.6 s · audio 200–4000 Hz");
    EXPECT_EQ(labelText(&card, "fileLine"), "recording.wav · 27.6 s");
}

TEST_F(OperatingPanelsTest, AStoppedScanLabelsItsCyclesAndTheRestPending)
{
    openFile(60); // four FT8 cycles
    FT8RecordingScanResult stopped;
    // A stopped scan is modelled as four expected segments of which only two finished: segment 0
    // is labelled 0, segment 1 is labelled 2, and segments 2 and 3 are labelled pending.
    stopped.totalSegments = 4;
    stopped.segments.resize(2);
    stopped.segments[1].batch.validated = {heard(1000, "CQ Q1ABC FN42"), heard(1550, "CQ Q2DEF FN20")};
    workbench.state.ft8.scan.showResult(std::move(stopped));
    // The card is built after the result is shown, so its first build already carries the labels
    // without a refresh.
    CycleWorkspaceCard card(workbench, operatingMessageActions(operating, {}));
    QStringList labels;
    for (QPushButton* button : card.findChildren<QPushButton*>("cycleButton"))
        labels << button->text();
    EXPECT_EQ(labels, (QStringList{"Cycle 1 · 0", "Cycle 2 · 2", "Cycle 3 · pending", "Cycle 4 · pending"}));
    // Cycle index 2 is one of the pending ones, so both message columns show the not-decoded
    // sentence.
    selection.setCycle(2);
    card.refresh();
    EXPECT_EQ(labelText(&card, "cycleMessagesHeading"), "Decoded messages · cycle 3");
    EXPECT_EQ(card.findChildren<QLabel*>("columnEmptyText").size(), 2);
    EXPECT_EQ(card.findChildren<QLabel*>("columnEmptyText")[0]->text(),
              "This cycle has not been decoded yet.");
}

TEST_F(OperatingPanelsTest, TheRxListFollowsTheCursorWithTheModesHalfWidth)
{
    openFile(30);
    FT8RecordingScanResult ft8Scan;
    ft8Scan.segments.resize(1);
    ft8Scan.segments[0].batch.validated = {heard(1550, "CQ Q1ABC FN42"), heard(1550.5, "CQ Q2DEF FN20"),
                                           heard(3000, "CQ Q3GHI FN20")};
    workbench.state.ft8.scan.showResult(std::move(ft8Scan));
    FT4RecordingScanResult ft4Scan;
    ft4Scan.segments.resize(1);
    for (double hz : {1550.0, 1550.5}) {
        FT4ValidatedCandidate c{};
        c.sync.baseFrequencyHz = hz;
        c.inspection.message = FT8MessageUnpackResult{FT8MessageUnpackStatus::standard, 1, std::nullopt,
                                                      std::string("CQ Q4JKL FN42")};
        ft4Scan.segments[0].batch.validated.push_back(c);
    }
    workbench.state.ft4.scan.showResult(std::move(ft4Scan));
    CycleWorkspaceCard card(workbench, operatingMessageActions(operating, {}));
    auto* rx = card.findChild<QWidget*>("rxFrequencyColumn");
    auto* band = card.findChild<QWidget*>("bandActivityColumn");
    // Band activity counts every FT8 message, while the Rx column keeps only those near the cursor
    // within the mode's width: one in FT8, and both close FT4 messages once the mode is switched.
    EXPECT_EQ(labelText(band, "columnTitle"), "Band activity (3)");
    EXPECT_EQ(labelText(rx, "columnTitle"), "Rx frequency (1)");
    selection.setMode(DigitalSlotMode::ft4);
    card.refresh();
    EXPECT_EQ(labelText(rx, "columnTitle"), "Rx frequency (2)");

    // A click at 40 % of a 200–4000 Hz waterfall.
    WAVWaterfall waterfall;
    waterfall.durationSeconds = 7.5;
    waterfall.lowerFrequencyHz = 200;
    waterfall.upperFrequencyHz = 4000;
    workbench.state.waterfall = waterfall;
    // Resizing gives the waterfall view a real width, so that the 40 % point below maps to a
    // frequency.
    card.resize(1000, 1600);
    card.refresh();
    QWidget* view = card.findChild<QWidget*>("cycleWaterfall");
    ASSERT_TRUE(view->isVisibleTo(&card));
    // 40 % across a 200–4000 Hz span gives 200 + 0.4 × 3800 = 1720 Hz, which the click must set as
    // the receive audio.
    const QPoint at(static_cast<int>(view->width() * 0.4), 100);
    QTest::mousePress(view, Qt::LeftButton, {}, at);
    QTest::mouseRelease(view, Qt::LeftButton, {}, at);
    EXPECT_NEAR(selection.receiveAudioHz(), 1720, 1.0);
    card.refresh();
    // The Rx value is the receive frequency truncated to whole hertz.
    EXPECT_EQ(labelText(&card, "rxValue"),
              QString::number(static_cast<int>(selection.receiveAudioHz())) + " Hz");
}

TEST_F(OperatingPanelsTest, PlanReplyFromARowLocksTheCallerAndDraftsTheAnswer)
{
    // Own call and grid are set before the click, so the drafted answer reads Q1ABC Q9XYZ FN31.
    defaults.setString("digitalOwnCall", "Q9XYZ");
    defaults.setString("digitalOwnGrid", "FN31");
    openFile(15);
    FT8RecordingScanResult scan;
    scan.segments.resize(1);
    scan.segments[0].batch.validated = {heard(1210, "CQ Q1ABC FN42")};
    workbench.state.ft8.scan.showResult(std::move(scan));
    CycleWorkspaceCard card(workbench, operatingMessageActions(operating, {}));
    ReplyPanel reply(operating);
    // Planning a reply from the only row locks its caller, readies the draft and moves the cursor
    // to the row's 1210 Hz.
    card.findChild<QPushButton*>("planReplyButton")->click();
    EXPECT_EQ(operating.lockedReplyTarget, QString("Q1ABC"));
    EXPECT_EQ(operating.qsoTracker.phase, DigitalQSOTracker::Phase::draftReady);
    EXPECT_EQ(selection.receiveAudioHz(), 1210);
    reply.refresh();
    EXPECT_EQ(labelText(&reply, "draftText"), "Q1ABC Q9XYZ FN31");
    EXPECT_EQ(labelText(&reply, "draftStage"), "QSO step: Answer CQ · Q1ABC");
    EXPECT_EQ(reply.findChild<QPushButton*>("focusButton")->text(), "Focused on Q1ABC");
    // The focus button is disabled while the panel is already focused on that station.
    EXPECT_FALSE(reply.findChild<QPushButton*>("focusButton")->isEnabled());
    EXPECT_TRUE(shown(&reply, "notebookTitle"));
}

TEST_F(OperatingPanelsTest, HuntShowsTwentyOfManyAndWarnsOfAnUnreadableDial)
{
    QStringList calls;
    // Digit i % 10 and letter 'A' + i give 21 distinct calls, one more than the 20 rows the hunt
    // shows.
    for (int i = 0; i < 21; ++i)
        calls << QString("CQ Q%1A%2 FN42").arg(i % 10).arg(QChar('A' + i));
    hearLive(calls);
    HuntPanel hunt(operating);
    EXPECT_EQ(visibleCount(&hunt, "huntCandidateRow"), 20);
    EXPECT_EQ(labelText(&hunt, "huntMoreSentence"), "Showing the highest-ranked 20 of 21 candidates.");
    EXPECT_TRUE(shown(&hunt, "huntMoreSentence"));
    EXPECT_TRUE(
        labelText(&hunt, "huntCountSentence").startsWith("21 candidate(s) from validated CQ messages."));
    EXPECT_FALSE(shown(&hunt, "huntDialWarning"));
    // A comma decimal and zero are both dials that the frequency reader rejects, so each must
    // raise the warning and leave every candidate without a QSO-on reason.
    for (const char* dial : {"14,074", "0"}) {
        auto* field = hunt.findChild<QLineEdit*>("huntDialMHz");
        field->clear();
        QTest::keyClicks(field, dial);
        hunt.refresh();
        EXPECT_TRUE(shown(&hunt, "huntDialWarning")) << dial;
        for (QLabel* reasons : hunt.findChildren<QLabel*>("huntCandidateReasons"))
            EXPECT_FALSE(reasons->text().contains("QSO on")) << reasons->text().toStdString();
    }
    // The 21-call cycle is replaced by one with 20 calls, so nothing is left unshown and the more
    // sentence hides.
    history.pop_back();
    hearLive(calls.mid(0, 20));
    hunt.refresh();
    EXPECT_FALSE(shown(&hunt, "huntMoreSentence"));
}

// While the logbook's first read is under way the hunt says so: until it is read every call counts as new.
TEST_F(OperatingPanelsTest, HuntSaysWhileItsLogbookIsStillBeingRead)
{
    hearLive({"CQ Q1AA FN42"});
    // The link reads this flag on each refresh, so the panel is built while the logbook counts as
    // unread.
    logbookRead = false;
    HuntPanel hunt(operating);
    EXPECT_TRUE(shown(&hunt, "huntLogbookReading"));
    EXPECT_EQ(labelText(&hunt, "huntLogbookReading"),
              "Reading the logbook… Until it is read every call counts as new.");
    logbookRead = true;
    hunt.refresh();
    EXPECT_FALSE(shown(&hunt, "huntLogbookReading"));
}

TEST_F(OperatingPanelsTest, SelectTargetMovesTheLockAndTheCursor)
{
    hearLive({"CQ Q1ABC FN42", "CQ Q2DEF FN20"});
    // A reply to Q5OLD is selected first, so the click has to move the lock away from it.
    operating.selectDigitalReply("CQ Q5OLD FN42");
    HuntPanel hunt(operating);
    QPushButton* chosen = nullptr;
    // Rows are told apart by the accessible name's prefix, which names the target call.
    for (QPushButton* button : hunt.findChildren<QPushButton*>("selectTargetButton"))
        if (button->accessibleName().startsWith("Select DX hunt target Q2DEF, "))
            chosen = button;
    ASSERT_NE(chosen, nullptr);
    chosen->click();
    EXPECT_EQ(operating.lockedReplyTarget, QString("Q2DEF"));
    EXPECT_EQ(operating.qsoTracker.target, QString("Q2DEF"));
    // Q2DEF is the second message of the live cycle, which puts it at 500 Hz.
    EXPECT_EQ(selection.receiveAudioHz(), 500);
}

TEST_F(OperatingPanelsTest, ReplyPanelFollowsTypingMarksAndRelease)
{
    ReplyPanel reply(operating);
    // An untouched panel starts with -10 as the report and the no-draft sentence showing.
    EXPECT_EQ(reply.findChild<QLineEdit*>("reportField")->text(), "-10");
    EXPECT_TRUE(shown(&reply, "noDraftSentence"));
    EXPECT_FALSE(shown(&reply, "selectedReplyMessage"));
    // Without this connection the panel would not redraw on controller changes, and the checks
    // below would read stale widgets.
    QObject::connect(&operating, &DigitalOperatingController::changed, &reply, &ReplyPanel::refresh);

    auto* call = reply.findChild<QLineEdit*>("ownCallField");
    QTest::keyClicks(call, "Q9XY");
    QTest::keyClicks(reply.findChild<QLineEdit*>("ownGridField"), "FN31");
    operating.selectDigitalReply("CQ Q1ABC FN42");
    EXPECT_TRUE(shown(&reply, "notebookTitle"));
    // Completing the own call to Q9XYZ stores it in the defaults and drops the lock and the
    // notebook, leaving the focus button offering to focus on Q1ABC again.
    QTest::keyClicks(call, "Z");
    EXPECT_EQ(defaults.string("digitalOwnCall"), QString("Q9XYZ"));
    EXPECT_FALSE(shown(&reply, "notebookTitle"));
    EXPECT_FALSE(operating.lockedReplyTarget);
    EXPECT_EQ(reply.findChild<QPushButton*>("focusButton")->text(), "Focus on Q1ABC");

    operating.selectDigitalReply("CQ Q1ABC FN42");
    auto* mark = reply.findChild<QPushButton*>("markSentButton");
    // The mark-sent button stays visible for three clicks, then hides while the marks-reached note
    // appears.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(mark->isVisibleTo(&reply)) << i;
        mark->click();
    }
    EXPECT_FALSE(mark->isVisibleTo(&reply));
    EXPECT_TRUE(shown(&reply, "marksReached"));
    EXPECT_EQ(labelText(&reply, "notebookCounts"),
              "1 distinct matching message(s) · 3 operator-marked external send(s)");
    screenshot(&reply, "operating-reply-panel.png");
    // Releasing focus clears both the marks note and the notebook, and unlocks the target.
    reply.findChild<QPushButton*>("releaseFocusButton")->click();
    EXPECT_FALSE(shown(&reply, "marksReached"));
    EXPECT_FALSE(shown(&reply, "notebookTitle"));
    EXPECT_FALSE(operating.lockedReplyTarget);

    // Locked on another station than the selected message's.
    operating.focusOn("Q2DEF");
    EXPECT_EQ(
        labelText(&reply, "lockedSentence"),
        "Focused on Q2DEF. Select a message from this station addressed to your call, or release focus.");
    // Assigning the field directly emits no change, so the panel has to be refreshed by hand.
    operating.selectedReplyMessage = "CQ Q1ABC FN42";
    reply.refresh();
    EXPECT_TRUE(shown(&reply, "lockedSentence"));
    EXPECT_FALSE(shown(&reply, "draftText"));
}

// Typing costs no disk wait, so the outcome of the write comes after the keys: a write the settings file
// could not take is said once below the fields, which show the stored value again.
TEST(ReplyPanelSaving, AnOwnCallTheFileCouldNotTakeIsSaidWhereItWasTyped)
{
    QTemporaryDir dir;
    // The blocker is a plain file, so no defaults file can be created beneath it and every write
    // fails as not writable.
    const QString blocker = dir.filePath("blocker");
    QFile(blocker).open(QIODevice::WriteOnly);
    const QString path = blocker + "/defaults.ini";
    UserDefaults defaults(path);
    const ShellState shell;
    // Empty links suffice, because only the own-call field and its save are exercised.
    DigitalOperatingController operating(shell, defaults, {});
    ReplyPanel reply(operating);
    QObject::connect(&operating, &DigitalOperatingController::changed, &reply, &ReplyPanel::refresh);
    auto* call = reply.findChild<QLineEdit*>("ownCallField");
    // Another window of the process, where nothing was typed: it shows the stored value, not the sentence.
    DigitalOperatingController otherOperating(shell, defaults, {});
    ReplyPanel otherReply(otherOperating);
    QObject::connect(&otherOperating, &DigitalOperatingController::changed, &otherReply,
                     &ReplyPanel::refresh);

    // The typed value reaches the controller at once, while the failure sentence appears only
    // after the write has been attempted, hence the wait.
    QTest::keyClicks(call, "Q9XY");
    EXPECT_EQ(operating.digitalOwnCall(), "Q9XY");
    EXPECT_FALSE(shown(&reply, "ownFieldsNotSaved"));
    ASSERT_TRUE(test::waitUntil([&] { return shown(&reply, "ownFieldsNotSaved"); }));
    EXPECT_EQ(labelText(&reply, "ownFieldsNotSaved"), message(UserDefaultsError::notWritable));
    EXPECT_EQ(visibleCount(&reply, "ownFieldsNotSaved"), 1);
    // After the failed write the field shows the stored value again, which is still empty.
    EXPECT_EQ(call->text(), "");
    EXPECT_FALSE(shown(&otherReply, "ownFieldsNotSaved"));
    EXPECT_EQ(otherReply.findChild<QLineEdit*>("ownCallField")->text(), "");

    // Once the file can be written, the next value typed is stored and the sentence goes.
    ASSERT_TRUE(QFile::remove(blocker));
    ASSERT_TRUE(QDir().mkpath(blocker));
    QTest::keyClicks(call, "K1");
    ASSERT_TRUE(test::waitUntil([&] { return !shown(&reply, "ownFieldsNotSaved"); }));
    // A fresh UserDefaults read from the path shows that K1 actually reached the file.
    EXPECT_EQ(UserDefaults(path).string("digitalOwnCall"), "K1");
    EXPECT_EQ(call->text(), "K1");
}

} // namespace
} // namespace velmo
