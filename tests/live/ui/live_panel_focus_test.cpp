// Where the keyboard focus goes in the live receive panel when a new cycle arrives, and the order Tab and a
// screen reader walk its cycle buttons in.
#include "common/focus_probe.h"
#include "common/press_while_panel_asks.h"
#include "common/qt_printers.h"
#include "digital/digital_selection.h"
#include "digital/ui/cycle_activity_column.h"
#include "live/audio_card_controller.h"
#include "live/live_test_support.h"
#include "live/monitor_fakes.h"
#include "live/ui/audio_input_card.h"
#include "live/ui/live_receive_panel.h"
#include "live/ui/timing_card.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace velmo::live_panel_focus_test
{
namespace
{

using test::MonitorRig;
using test::utc;

// Cycles lie one 15-second FT8 slot apart, so cycle 3 starts 45 s after cycle 0.
double cycleStart(int k)
{
    return utc(4, 7, 0) + 15.0 * k;
}

// The live panel over a monitor on a fake input and a decoder that answers at once, with a control after
// it as the page has; the panel redraws once per change of the controller, as on the page.
class LivePanelFocus : public ::testing::Test
{
  protected:
    LivePanelFocus()
    {
        defaults.setString(AudioInputSelectionStore::key("G90"), "usb-codec");
        // The decoder copies the cycle's mode and start and reports completion 16 s after that
        // start. It gives two messages at 1000 and 1100 Hz, or three, with one at 1200 Hz, when
        // the following slot's samples are present. Row k always reads "CQ K<k>ABC FN42", whatever
        // the cycle.
        LiveReceiveServices services{AudioInputSelectionStore(defaults),
                                     [](const LiveDigitalCapturedCycle& c, const LiveDigitalDecodedCycle*) {
                                         LiveDigitalDecodedCycle d;
                                         d.mode = c.mode;
                                         d.startedAt = c.startedAt;
                                         d.completedAt = c.startedAt + 16;
                                         const int count = c.followingPCM16Samples ? 3 : 2;
                                         for (int k = 0; k < count; ++k)
                                             d.messages.push_back({k, c.startedAt + 0.5, 1000.0 + 100 * k,
                                                                   QStringLiteral("CQ K%1ABC FN42").arg(k),
                                                                   std::nullopt});
                                         return d;
                                     },
                                     {},
                                     [this] { return rig.listed; }};
        live = std::make_unique<LiveReceiveController>(services, "G90");
        live->attachMonitor(rig.monitor.get());
        live->refreshInputs();
        card = std::make_unique<AudioCardController>(*live, clock, [] { return QStringLiteral("G90"); });
        CycleMessageActions actions;
        // Every message counts as repliable, so each Band activity row carries a Plan reply
        // control that the cases can focus.
        actions.planReply = [](const QString&) {};
        actions.canPlanReply = [](const QString&) { return true; };
        // The layout makes host the owner of the panel and of the button after it. The button
        // gives the focus somewhere to go past the panel, as on the page.
        auto* layout = new QVBoxLayout(&host);
        panel = new LiveReceivePanel(*live, *card, selection, actions);
        layout->addWidget(panel);
        layout->addWidget(new QPushButton(QStringLiteral("After the panel")));
        // Every change of the controller redraws the panel, so focus handling is exercised across
        // real rebuilds.
        QObject::connect(live.get(), &LiveReceiveController::changed, panel, &LiveReceivePanel::refresh);
        host.resize(1000, 1800);
        // Receive is running before any cycle is delivered, so processLiveCapturedCycle acts on
        // the cycles.
        live->startLiveReceive();
    }

    // A decoded cycle k arrives (with the first seconds of the next slot when `following`).
    void deliver(int k, bool following = false)
    {
        LiveDigitalCapturedCycle c;
        c.mode = DigitalSlotMode::ft8;
        c.startedAt = cycleStart(k);
        c.sampleRate = 8'000;
        // Eight silent samples are enough; the decoder ignores the audio.
        c.pcm16Samples = PCM16Bytes(8, 0);
        if (following)
            c.followingPCM16Samples = PCM16Bytes(4, 0);
        // Matches the decoder's count, so the wait below can tell a re-decode of the same slot
        // from the first decode.
        const std::size_t messages = following ? 3 : 2;
        live->processLiveCapturedCycle(c);
        // Done only when no decode is in progress and the newest history entry is this slot with
        // the expected count; a cycle still decoding, or another slot last, keeps it waiting.
        ASSERT_TRUE(test::waitUntil([&] {
            const auto& history = live->state().liveCycleHistory;
            return !live->state().liveDecodeInProgress && !history.empty() &&
                   history.back().startedAt == c.startedAt && history.back().messages.size() == messages;
        }));
    }

    QWidget* cycleButton(int k)
    {
        // Buttons are matched by the start of their accessible name, mode and UTC start time.
        // Hidden buttons are skipped, and nullptr means the cycle has no shown button.
        const QString name = QStringLiteral("FT8 receive cycle ") + DigitalSlotClock::utcText(cycleStart(k)) +
                             QStringLiteral(" UTC, ");
        for (QPushButton* button : panel->findChildren<QPushButton*>("cycleButton"))
            if (!button->isHidden() && button->accessibleName().startsWith(name))
                return button;
        return nullptr;
    }
    QWidget* bandRowControl(const char* name, int message)
    {
        auto* band = panel->findChild<CycleActivityColumn*>("bandActivityColumn");
        const QList<QWidget*> controls = band->findChildren<QWidget*>(name);
        // The nth control with that object name in the Band activity column, or nullptr when there
        // are fewer rows.
        return message < controls.size() ? controls[message] : nullptr;
    }
    QWidget* bandList()
    {
        return panel->findChild<CycleActivityColumn*>("bandActivityColumn")->findChild<QScrollArea*>();
    }
    QWidget* followLatest() { return panel->findChild<QCheckBox*>("followLatest"); }

    // host is declared after the controllers, so it is destroyed before them and takes the panel
    // down while live and card still exist.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("defaults.ini")};
    MonitorRig rig;
    MacClockCheck clock{[](const QString&) { return SNTPClockProbe::Outcome{}; }};
    DigitalSelection selection;
    std::unique_ptr<LiveReceiveController> live;
    std::unique_ptr<AudioCardController> card;
    QWidget host;
    LiveReceivePanel* panel;
};

TEST_F(LivePanelFocus, ANewCycleLeavesTheFocusWithTheChosenItemOrOnAControlOfTheCard)
{
    struct Case {
        const char* what;
        int cycles; // already received, follow latest on
        std::function<QWidget*()> start;
        std::function<void()> change;
        std::function<QWidget*()> expected;
    };
    // With 20 cycles the row is full: cycle 20 shifts it, so cycle 5's button stays while cycle
    // 0's leaves. Delivering cycle 3 with Follow latest on replaces the band rows of cycle 2.
    // Re-delivering cycle 2 with following audio redecodes it to three rows; rows 0 and 1 keep
    // their messages.
    const std::vector<Case> cases{
        {"a cycle button follows its cycle when the row of 20 shifts", 20, [this] { return cycleButton(5); },
         [this] { deliver(20); }, [this] { return cycleButton(5); }},
        {"the oldest cycle leaves the row: Follow latest", 20, [this] { return cycleButton(0); },
         [this] { deliver(20); }, [this] { return followLatest(); }},
        {"a Band activity row of the cycle left behind: the row in its place", 3,
         [this] { return bandRowControl("messageButton", 1); }, [this] { deliver(3); },
         [this] { return bandRowControl("messageButton", 1); }},
        {"Plan reply of the cycle left behind: Plan reply of the row in its place", 3,
         [this] { return bandRowControl("planReplyButton", 0); }, [this] { deliver(3); },
         [this] { return bandRowControl("planReplyButton", 0); }},
        {"a Band activity row whose slot is decoded again keeps its message", 3,
         [this] { return bandRowControl("messageButton", 1); }, [this] { deliver(2, true); },
         [this] { return bandRowControl("messageButton", 1); }},
        {"Plan reply whose slot is decoded again keeps its message", 3,
         [this] { return bandRowControl("planReplyButton", 0); }, [this] { deliver(2, true); },
         [this] { return bandRowControl("planReplyButton", 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        live->startLiveReceive(); // empties the history
        for (int k = 0; k < c.cycles; ++k)
            deliver(k);
        QWidget* start = c.start();
        ASSERT_NE(start, nullptr);
        // Recorded before the change, so a replacement control can be checked to read the same,
        // not just to exist.
        const QString before = test::spokenName(start);
        const test::FocusOutcome outcome = test::focusAfter(&host, start, c.change);
        QWidget* expected = c.expected();
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(outcome.focused, expected) << "focus on " << outcome.focusedName.toStdString()
                                             << ", expected " << test::spokenName(expected).toStdString();
        // Follow latest and the band list stand in when the item is gone, so their names differ. A
        // row in its place reads the same because row k holds the same message text in every
        // cycle.
        if (expected != followLatest() && expected != bandList()) {
            EXPECT_EQ(outcome.focusedName, before);
        }
        // A control that stays keeps the focus with no focus event at all.
        EXPECT_EQ(outcome.startKept, expected == start);
    }
}

TEST_F(LivePanelFocus, StartAndStopHandTheFocusToEachOther)
{
    QWidget* start = panel->findChild<QPushButton*>("startLiveReceive");
    QWidget* stop = panel->findChild<QPushButton*>("stopLiveReceive");
    QWidget* mode = panel->findChild<QPushButton*>("modeFT8");
    // Presses Space on whichever widget holds the focus when the change runs.
    const auto space = [] { test::pressOnFocus(Qt::Key_Space); };
    struct Case {
        const char* what;
        std::function<void()> before;
        QWidget* focused;
        std::function<void()> change;
        QWidget* expected;
    };
    const Case cases[] = {
        {"Space on Stop live receive: Start live receive", {}, stop, space, start},
        {"Space on Start live receive: Stop live receive", {}, start, space, stop},
        {"a mode button as live receive starts from elsewhere: Stop live receive",
         [this] { live->stopLiveReceive(); }, mode, [this] { live->startLiveReceive(); }, stop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before)
            c.before();
        // A disabled widget could not hold the focus, so the case would test nothing.
        ASSERT_TRUE(c.focused->isEnabled());
        const test::FocusOutcome outcome = test::focusAfter(&host, c.focused, c.change);
        EXPECT_EQ(outcome.focused, c.expected) << "focus on " << outcome.focusedName.toStdString();
    }
}

// The audio and timing cards beside the panel: a button that a press turns off hands the focus to its
// counterpart, or to the card's status line while it works and back once it is done.
TEST_F(LivePanelFocus, AButtonOfTheAudioOrTimingCardThatGoesHandsTheFocusOnInItsCard)
{
    // The cards get their own window, apart from the panel's host.
    QWidget cards;
    auto* layout = new QVBoxLayout(&cards);
    auto* audio = new AudioInputCard(*live, *card);
    layout->addWidget(audio);
    auto* timing = new TimingCard(clock);
    layout->addWidget(timing);
    layout->addWidget(new QPushButton(QStringLiteral("After the cards")));
    // As the page that places them redraws them.
    QObject::connect(&clock, &MacClockCheck::changed, timing, &TimingCard::refresh);
    QObject::connect(card.get(), &AudioCardController::changed, audio, &AudioInputCard::refresh);
    QObject::connect(rig.monitor.get(), &ReceiveAudioMonitor::changed, audio, &AudioInputCard::refresh);
    // The window must be active before setFocus and key presses reach it.
    ASSERT_TRUE(test::activate(&cards));
    const ReceiveClipRecorder& clip = rig.monitor->clipRecorder();
    // All three kinds of background work are finished, so the second focus check sees the settled
    // state.
    const auto idle = [&] {
        return !clock.state.clockCheckInProgress && !clip.clipAnalysisInProgress() &&
               !clip.clipMapInProgress();
    };
    // Plain monitoring, with a clip recorded or not.
    const auto monitoring = [this] {
        live->stopLiveReceive();
        card->discardClip();
        card->startAudioInput();
    };
    const auto recording = [this, monitoring] {
        monitoring();
        card->recordClip();
        // One second of ramp samples at 8000 Hz, so the recording has audio to keep.
        rig.backend->deliver(test::ramp(8'000, 0));
    };
    const auto held = [this, recording] {
        recording();
        // Finishing makes the clip held, which enables Discard, Inspect, Map and Save.
        rig.monitor->clipRecorder().finish();
    };
    struct Case {
        const char* what;
        std::function<void()> prepare;
        const char* pressed; // by Space, unless `change` is given
        const char* during;  // focused at once after the press
        const char* after;   // focused once the work is done; null: as during
        std::function<void()> change = {};
    };
    const Case cases[] = {
        {"Stop audio input: Start audio input", {}, "stopAudioInput", "startAudioInput", nullptr},
        {"Start audio input: Stop audio input", {}, "startAudioInput", "stopAudioInput", nullptr},
        {"Check Mac clock: the check's status, then the button again",
         {},
         "checkMacClock",
         "clockCheckStatus",
         "checkMacClock"},
        {"Record 15-second clip: Finish recording", monitoring, "recordClip", "finishClip", nullptr},
        {"Finish recording: the recording's status line", recording, "finishClip", "recordingStatus",
         nullptr},
        {"Finish recording with nothing captured: Record 15-second clip",
         [this, monitoring] {
             monitoring();
             // Recording starts but no samples arrive before Finish is pressed.
             card->recordClip();
         },
         "finishClip", "recordClip", nullptr},
        {"Discard clip: Record 15-second clip", held, "discardClip", "recordClip", nullptr},
        {"Discard clip once audio input stopped: the recording's status line",
         [this, held] {
             held();
             // The monitor stops under a held clip, so Discard has no Record button to hand the
             // focus to.
             rig.monitor->stop();
         },
         "discardClip", "recordingStatus", nullptr},
        {"Inspect captured clip: its status, then the button again", held, "inspectClip",
         "clipAnalysisStatus", "inspectClip"},
        {"Map clip frequencies: its status, then the button again", held, "mapClip", "clipMapStatus",
         "mapClip"},
        {"Save WAV clip as the clip is discarded elsewhere: Record 15-second clip", held, "saveClip",
         "recordClip", nullptr, [this] { card->discardClip(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.prepare)
            c.prepare();
        auto* pressed = cards.findChild<QWidget*>(c.pressed);
        // A control Tab cannot reach is not a place keyboard users could press it from.
        ASSERT_TRUE(pressed != nullptr && test::reachableByTab(pressed));
        // The tab reason is what a keyboard user's focus would carry.
        pressed->setFocus(Qt::TabFocusReason);
        // No turn of the event loop between the press and the look: the work cannot end in between.
        if (c.change)
            c.change();
        else
            test::pressOnFocus(Qt::Key_Space);
        // Checked straight after the press, while any work it started is still running.
        EXPECT_EQ(QApplication::focusWidget(), cards.findChild<QWidget*>(c.during))
            << "focus on " << test::spokenName(QApplication::focusWidget()).toStdString();
        // Polls until the clock check, clip inspection and clip map have all ended, then checks
        // where the focus settled.
        ASSERT_TRUE(test::waitUntil(idle));
        // A null after means the focus should stay where it was during the work.
        EXPECT_EQ(QApplication::focusWidget(), cards.findChild<QWidget*>(c.after ? c.after : c.during))
            << "focus on " << test::spokenName(QApplication::focusWidget()).toStdString();
    }
}

// Where the focus can land without a focus ring of the style's own: each shows it by its own frame.
// Save WAV clip… pressed again while its panel asks: no second panel, and the press told on the button that
// the clip's save is still under way.
TEST_F(LivePanelFocus, SaveWAVClipPressedAgainWhileItsPanelAsksIsToldSo)
{
    QWidget cards;
    auto* layout = new QVBoxLayout(&cards);
    auto* audio = new AudioInputCard(*live, *card);
    layout->addWidget(audio);
    QObject::connect(card.get(), &AudioCardController::changed, audio, &AudioInputCard::refresh);
    QObject::connect(rig.monitor.get(), &ReceiveAudioMonitor::changed, audio, &AudioInputCard::refresh);
    live->stopLiveReceive();
    card->startAudioInput();
    card->recordClip();
    // A one-second clip is recorded and finished so Save WAV clip has something to save.
    rig.backend->deliver(test::ramp(8'000, 0));
    rig.monitor->clipRecorder().finish();
    // The card has seen no changed() signal for this work yet, so it is redrawn by hand.
    audio->refresh();
    ASSERT_TRUE(test::activate(&cards));
    // Fake file panels replace the real ones for the duration; the null install afterwards removes
    // them again.
    auto panels = fakes::FakeFilePanels::install();
    // The last argument tells the helper when the first save has ended.
    test::expectSecondPressToldWhilePanelAsks(*panels, cards.findChild<QPushButton*>("saveClip"),
                                              QStringLiteral("The save of the WAV clip is still under way."),
                                              [&] { return !card->clipSave().underWay(); });
    FilePanels::install(nullptr);
}

TEST_F(LivePanelFocus, EveryPlaceTheFocusLandsShowsIt)
{
    // Three cycles give a row of buttons, a selected last cycle and Band activity rows.
    for (int k = 0; k < 3; ++k)
        deliver(k);
    auto* cards = new QWidget;
    auto* cardLayout = new QVBoxLayout(cards);
    auto* audio = new AudioInputCard(*live, *card);
    cardLayout->addWidget(audio);
    cardLayout->addWidget(new TimingCard(clock));
    // The host's layout takes ownership of the cards, placed after the panel and its trailing
    // button.
    host.layout()->addWidget(cards);
    live->stopLiveReceive();
    card->startAudioInput();
    card->recordClip();
    rig.backend->deliver(test::ramp(8'000, 0));
    rig.monitor->clipRecorder().finish();
    // The inspection runs to its end, so the clip inspection status line has something to show.
    rig.monitor->clipRecorder().inspect();
    ASSERT_TRUE(test::waitUntil([this] { return !rig.monitor->clipRecorder().clipAnalysisInProgress(); }));
    audio->refresh();
    struct Case {
        const char* what;
        std::function<QWidget*()> widget;
    };
    const Case cases[] = {
        {"a cycle button", [this] { return cycleButton(1); }},
        {"the selected cycle's button, filled with the highlight", [this] { return cycleButton(2); }},
        {"the row of cycle buttons", [this] { return panel->findChild<QWidget*>("cycleButtonRow"); }},
        {"a Band activity message", [this] { return bandRowControl("messageButton", 0); }},
        {"the Band activity list", [this] { return bandList(); }},
        {"the recording's status line", [cards] { return cards->findChild<QWidget*>("recordingStatus"); }},
        {"the clip inspection's status line",
         [cards] { return cards->findChild<QWidget*>("clipAnalysisStatus"); }},
        {"the clock check's status line", [cards] { return cards->findChild<QWidget*>("clockCheckStatus"); }},
    };
    ASSERT_TRUE(test::activate(&host));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget* widget = c.widget();
        // A hidden widget cannot take the focus, so its focus frame would go unchecked.
        ASSERT_TRUE(widget != nullptr && widget->isVisible());
        EXPECT_TRUE(test::showsFocus(widget));
    }
}

TEST_F(LivePanelFocus, TabAndTheReadingOrderWalkTheCycleButtonsWhereTheyAreShown)
{
    // Ten cycles fit in the row, so every button should be shown and reachable.
    for (int k = 0; k < 10; ++k)
        deliver(k);
    ASSERT_TRUE(test::activate(&host));
    QStringList shown;
    for (int k = 0; k < 10; ++k)
        shown << test::spokenName(cycleButton(k));
    // The walk starts at Follow latest, which comes before the row, and needs at least eleven
    // stops to hold the ten buttons.
    const QStringList tabs = test::tabOrder(&host, followLatest());
    ASSERT_GE(tabs.size(), 11);
    // The row's scroll area may take a Tab stop of its own before the buttons.
    const qsizetype first = tabs.indexOf(shown.first());
    ASSERT_GE(first, 0) << tabs.join(" | ").toStdString();
    EXPECT_LE(first, 1) << tabs.join(" | ").toStdString();
    // The next ten stops must be the buttons of cycles 0 to 9, in the order shown.
    EXPECT_EQ(tabs.mid(first, 10), shown);
    const QStringList read = test::accessibleOrder(panel);
    const qsizetype follow = read.indexOf(QStringLiteral("Follow latest"));
    const qsizetype firstRead = read.indexOf(shown.first());
    ASSERT_GE(follow, 0);
    // A screen reader reaches the buttons after Follow latest, in the same order Tab takes.
    EXPECT_GT(firstRead, follow);
    EXPECT_EQ(read.mid(firstRead, 10), shown);
}

} // namespace
} // namespace velmo::live_panel_focus_test
