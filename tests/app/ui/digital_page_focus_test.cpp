// The FT8 / FT4 page in a whole window over a real recording: where the keyboard focus goes while a
// whole-file scan starts, stops and ends, the order Tab and a screen reader walk the page in after a scan,
// and how often the live panel redraws for one change of live receive.
#include "app/ui/main_window.h"
#include "common/fake_file_panels.h"
#include "common/focus_probe.h"
#include "common/qt_printers.h"
#include "live/ui/live_receive_panel.h"
#include "recording/digital_recording_workbench.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace velmo;

namespace
{

class DigitalPageFocus : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        window = std::make_unique<MainWindow>(defaults);
        window->resize(1400, 1000);
        window->showPage(AppPage::digital);
        ASSERT_TRUE(test::activate(window.get()));
    }

    // Opens a real recording through the page's button and waits for its automatic scan.
    void openRecording(const QString& name)
    {
        panels->answers.push_back(QString(VELMO_TEST_DATA_DIR) + "/ft8-real/" + name);
        window->currentPage()->findChild<QPushButton*>("chooseWAVFile")->click();
        ASSERT_TRUE(test::waitUntil([this] { return scanOver() && !state().waterfallInProgress; }));
    }

    const DigitalPageState& state() { return window->model().recording.state; }
    bool scanOver() { return state().ft8.scan.result.has_value() && !state().ft8.scan.running(); }
    QWidget* named(const char* name) { return window->currentPage()->findChild<QWidget*>(name); }
    QString focusedName() { return test::spokenName(QApplication::focusWidget()); }

    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("defaults.ini")};
    std::shared_ptr<fakes::FakeFilePanels> panels = fakes::FakeFilePanels::install();
    std::unique_ptr<MainWindow> window;
};

TEST_F(DigitalPageFocus, TheFocusFollowsTheScanInsideItsSectionAndReturnsToTheScanButton)
{
    openRecording("191111_110130.wav");
    const auto working = [this] { return state().ft8.scan.running() || state().wavAnalysisInProgress; };
    struct Case {
        const char* what;
        const char* start;  // the control first focused
        int spaces;         // presses on the focused control
        const char* during; // the focused control while the work runs: its object or spoken name
        const char* answer; // the recording the file panel answers with; null: none asked for
    };
    const Case cases[] = {
        {"Space on the scan button: Stop while the scan runs", "scanFT8", 1, "Stop scan", nullptr},
        {"Space on Stop too: the section's heading while the scan winds down", "scanFT8", 2,
         "Scan entire local WAV", nullptr},
        {"Space on Decode all cycles: the scan's status beside it", "decodeAllCyclesButton", 1, "scanStatus",
         nullptr},
        {"Space on Open audio file…: the card's heading while the file is analysed", "openAudioFileButton", 1,
         "Waterfall & cycle messages", "191111_110130.wav"},
        {"Space on Choose WAV file…: its status line while the file is analysed", "chooseWAVFile", 1,
         "wavStatus", "191111_110130.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.answer)
            panels->answers.push_back(QString(VELMO_TEST_DATA_DIR) + "/ft8-real/" + c.answer);
        QWidget* start = named(c.start);
        start->setFocus(Qt::TabFocusReason);
        // No turn of the event loop between the presses and the look: the scan cannot end in between. A file
        // is analysed once the file panel answers, on a later turn: the look is at the first redraw then.
        for (int i = 0; i < c.spaces; ++i)
            test::pressOnFocus(Qt::Key_Space);
        QPointer<QWidget> during = working() ? QApplication::focusWidget() : nullptr;
        bool looked = during != nullptr;
        const QMetaObject::Connection look =
            QObject::connect(&window->model().recording, &DigitalRecordingWorkbench::changed, [&] {
                if (!looked && working()) {
                    during = QApplication::focusWidget();
                    looked = true;
                }
            });
        ASSERT_TRUE(test::waitUntil([&] { return looked; }));
        QObject::disconnect(look);
        EXPECT_TRUE(during != nullptr &&
                    (test::spokenName(during) == c.during || during->objectName() == c.during))
            << "focus on " << test::spokenName(during).toStdString();
        ASSERT_TRUE(
            test::waitUntil([&] { return !working() && scanOver() && !state().waterfallInProgress; }));
        EXPECT_EQ(QApplication::focusWidget(), start) << "focus on " << focusedName().toStdString();
    }
}

TEST_F(DigitalPageFocus, TheSegmentSearchAndItsRowsKeepTheFocusInTheirCard)
{
    openRecording("191111_110130.wav");
    const auto idle = [this] { return !state().ft8.search.inProgress && !state().ft8.symbols.inProgress; };
    // The first "Inspect FT8 at" button under `within` and outside `outside`; rows built at run time are
    // shown on a later turn of the event loop.
    const auto inspectButton = [](QWidget* within, QWidget* outside) {
        QWidget* found = nullptr;
        test::waitUntil([&] {
            for (QPushButton* button : within->findChildren<QPushButton*>())
                if (found == nullptr && button->isVisible() && button->isEnabled() &&
                    button->text().startsWith("Inspect FT8 at ") &&
                    (outside == nullptr || !outside->isAncestorOf(button)))
                    found = button;
            return found != nullptr;
        });
        return found;
    };
    const auto rowInspect = [&] {
        return inspectButton(window->currentPage(), named("ft8WholeFileResults"));
    };
    const auto scanRowInspect = [&] {
        QWidget* results = named("ft8WholeFileResults");
        if (auto* toggle = results->findChild<QToolButton*>(); !toggle->isChecked())
            toggle->click();
        return inspectButton(results, nullptr);
    };
    struct Case {
        const char* what;
        std::function<QWidget*()> start; // pressed by Space
        const char* during;              // focused at once after the press
        const char* after;               // focused once the work is done
    };
    const Case cases[] = {
        {"Space on a whole-file result row's Inspect: the scan button", scanRowInspect, "scanFT8", "scanFT8"},
        {"Space on the search button: the search's status, then the button again",
         [this] { return named("searchFT8"); }, "ft8SearchStatus", "searchFT8"},
        {"Space on a result row's Inspect: the search button, as the rows are rebuilt", rowInspect,
         "searchFT8", "searchFT8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(test::waitUntil(idle));
        QWidget* start = c.start();
        ASSERT_NE(start, nullptr);
        start->setFocus(Qt::TabFocusReason);
        // No turn of the event loop between the press and the look: the work cannot end in between.
        test::pressOnFocus(Qt::Key_Space);
        EXPECT_EQ(QApplication::focusWidget(), named(c.during)) << "focus on " << focusedName().toStdString();
        ASSERT_TRUE(test::waitUntil(idle));
        EXPECT_EQ(QApplication::focusWidget(), named(c.after)) << "focus on " << focusedName().toStdString();
    }
}

// A sync check pressed by Space: its button and fields are off while it runs, and the focus waits on the
// check's status line, not down the Tab chain in the next card, where the outcome would not be heard.
TEST_F(DigitalPageFocus, ASyncCheckKeepsTheFocusOnItsStatusLineAndGivesItBack)
{
    openRecording("191111_110130.wav");
    const auto idle = [this] { return !state().ft8.check.inProgress && !state().ft4.check.inProgress; };
    const struct {
        const char* button;
        const char* status;
    } cases[] = {{"checkFT8Sync", "ft8SyncStatus"}, {"checkFT4Sync", "ft4SyncStatus"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(test::waitUntil(idle));
        named(c.button)->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), named(c.button));
        // No turn of the event loop between the press and the look: the check cannot end in between.
        test::pressOnFocus(Qt::Key_Space);
        EXPECT_EQ(QApplication::focusWidget(), named(c.status)) << "focus on " << focusedName().toStdString();
        ASSERT_TRUE(test::waitUntil(idle));
        EXPECT_EQ(QApplication::focusWidget(), named(c.button)) << "focus on " << focusedName().toStdString();
    }
}

TEST_F(DigitalPageFocus, AfterAScanTabAndTheReadingOrderFollowTheScreen)
{
    openRecording("191111_110130.wav");
    QWidget* page = window->currentPage();
    const QString firstCycle = QStringLiteral("FT8 cycle 1, ");
    const auto indexOf = [](const QStringList& names, const QString& start) {
        for (qsizetype i = 0; i < names.size(); ++i)
            if (names[i].startsWith(start))
                return i;
        return qsizetype(-1);
    };

    // From the scan button near the bottom, Tab goes on down the page, not back to the cycles at the top.
    const QStringList afterScan = test::tabOrder(page, named("scanFT8"));
    EXPECT_EQ(indexOf(afterScan, firstCycle), -1) << afterScan.join(" | ").toStdString();

    // From the workspace's file button, the cycles come before the rest of the page.
    const QStringList fromTop = test::tabOrder(page, named("openAudioFileButton"));
    const qsizetype cycle = indexOf(fromTop, firstCycle);
    const qsizetype slider = fromTop.indexOf("Selected receive audio frequency");
    const qsizetype decode = fromTop.indexOf("Decode all cycles");
    const qsizetype firstRow = indexOf(fromTop, "Select receive audio ");
    ASSERT_GE(cycle, 0) << fromTop.join(" | ").toStdString();
    EXPECT_LT(cycle, slider);
    EXPECT_LT(slider, decode);
    EXPECT_LT(decode, firstRow);
    EXPECT_LT(firstRow, fromTop.indexOf("Scan the selected local WAV for FT8 messages"));

    // A screen reader reads them in the same order.
    const QStringList read = test::accessibleOrder(page);
    EXPECT_LT(indexOf(read, firstCycle), read.indexOf("Selected receive audio frequency"));
    EXPECT_LT(read.indexOf("Selected receive audio frequency"), read.indexOf("Decode all cycles"));
    EXPECT_LT(read.indexOf("Decode all cycles"), indexOf(read, "Select receive audio "));
}

// Where the focus can land without a focus ring of the style's own: each shows it by its own frame.
TEST_F(DigitalPageFocus, EveryPlaceTheFocusLandsShowsIt)
{
    openRecording("191111_110130.wav");
    // A segment search, for its status line (it replaces the whole-file decode's).
    const auto search = [this] {
        static_cast<QPushButton*>(named("searchFT8"))->click();
        ASSERT_TRUE(test::waitUntil([this] { return !state().ft8.search.inProgress; }));
    };
    const auto cycleButton = [this](int index) -> QWidget* {
        const QString name = QStringLiteral("FT8 cycle %1, ").arg(index);
        for (QPushButton* button : window->currentPage()->findChildren<QPushButton*>("cycleButton"))
            if (button->isVisible() && button->accessibleName().startsWith(name))
                return button;
        return nullptr;
    };
    const auto scanHeading = [this]() -> QWidget* {
        for (QLabel* label : window->currentPage()->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == "Scan entire local WAV")
                return label;
        return nullptr;
    };
    const auto cardHeading = [this]() -> QWidget* {
        for (QLabel* label : window->currentPage()->findChildren<QLabel*>("panelTitle"))
            if (label->isVisible() && label->text() == "Waterfall & cycle messages")
                return label;
        return nullptr;
    };
    struct Case {
        const char* what;
        std::function<QWidget*()> widget;
        std::function<void()> prepare = {};
    };
    const Case cases[] = {
        {"the selected cycle's button", [&] { return cycleButton(1); }},
        {"the row of cycle buttons", [this] { return named("cycleButtonRow"); }},
        {"the workspace card's heading", cardHeading},
        {"the selected cycle's caption", [this] { return named("cycleCaption"); }},
        {"the whole-file decode's status", [this] { return named("scanStatus"); }},
        {"the scan section's heading", scanHeading},
        {"the segment search's status", [this] { return named("ft8SearchStatus"); }, search},
        {"the WAV file's status", [this] { return named("wavStatus"); }},
        {"the FT4 sync check's status", [this] { return named("ft4SyncStatus"); },
         [this] {
             static_cast<QPushButton*>(named("checkFT4Sync"))->click();
             ASSERT_TRUE(test::waitUntil([this] { return !state().ft4.check.inProgress; }));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.prepare)
            c.prepare();
        QWidget* widget = c.widget();
        ASSERT_TRUE(widget != nullptr && widget->isVisible());
        EXPECT_TRUE(test::showsFocus(widget));
    }
}

TEST_F(DigitalPageFocus, OneChangeOfLiveReceiveRedrawsTheLivePanelOnce)
{
    auto* panel = window->currentPage()->findChild<LiveReceivePanel*>();
    ASSERT_NE(panel, nullptr);
    LiveReceiveController& live = window->model().live;
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"the input list refreshed", [&] { live.refreshInputs(); }},
        {"a captured cycle waits while another decodes",
         [&] {
             live.state().liveDecodeInProgress = true;
             LiveDigitalCapturedCycle cycle;
             cycle.startedAt = 1'800'000'000.0;
             cycle.sampleRate = 8'000;
             cycle.pcm16Samples = PCM16Bytes(8, 0);
             live.processLiveCapturedCycle(cycle);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A change of the controller alone; the monitor's own changes redraw the panel on their own.
        QSignalSpy changes(&live, &LiveReceiveController::changed);
        QSignalSpy redraws(panel, &LiveReceivePanel::refreshed);
        c.change();
        ASSERT_EQ(changes.count(), 1);
        EXPECT_EQ(redraws.count(), 1);
    }
}

// On the page, as in the live panel alone: a focused cycle button stays with its cycle when a cycle joins.
TEST_F(DigitalPageFocus, ACycleButtonOfTheLivePanelKeepsItsCycleOnThePage)
{
    LiveReceiveController& live = window->model().live;
    const auto receive = [&live](int k) {
        LiveDigitalDecodedCycle cycle;
        cycle.startedAt = 1'800'000'000.0 + 15.0 * k;
        cycle.messages.push_back({0, cycle.startedAt + 0.5, 1000.0, QStringLiteral("CQ K1ABC FN42"), {}});
        live.state().liveCycleHistory.push_back(cycle);
        live.state().liveSelectedCycle = static_cast<std::int64_t>(live.state().liveCycleHistory.size()) - 1;
        emit live.changed();
    };
    receive(0);
    receive(1);
    QWidget* first = nullptr;
    for (QPushButton* button : window->currentPage()->findChildren<QPushButton*>("cycleButton"))
        if (first == nullptr && button->isVisible() &&
            button->accessibleName().startsWith("FT8 receive cycle "))
            first = button;
    ASSERT_NE(first, nullptr);
    const QString name = test::spokenName(first);
    const test::FocusOutcome outcome = test::focusAfter(window.get(), first, [&] { receive(2); });
    EXPECT_TRUE(outcome.startKept) << outcome.focusedName.toStdString();
    EXPECT_EQ(outcome.focusedName, name);
}

} // namespace
