/*
 * Checks what the live receive panel and the audio input card show and enable over a monitor on a
 * fake input. The fixture saves an input UID for "G90" in a temporary defaults file, then builds a
 * LiveReceiveController whose decoder always returns an empty cycle and whose input list is the
 * rig's. It builds an AudioCardController over that controller, then the panel and the card over
 * both. Tests find widgets by object name and call refresh themselves where the page would redraw
 * on changed().
 */
#include "common/quiet_band_waterfall.h"
#include "common/wait_until.h"
#include "digital/digital_selection.h"
#include "digital/ui/analysis_views.h"
#include "live/audio_card_controller.h"
#include "live/monitor_fakes.h"
#include "live/ui/audio_input_card.h"
#include "live/ui/live_receive_panel.h"
#include "live/ui/live_widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace velmo::live_cards_test
{
namespace
{

using test::MonitorRig;

// The live receive panel and the audio card over a monitor on a fake input.
class LiveCardsTest : public ::testing::Test
{
  protected:
    // The saved UID picks the starting case: the default "usb-codec" is the input the rig lists,
    // shown as "USB Audio CODEC".
    explicit LiveCardsTest(const QString& savedUID = "usb-codec")
    {
        // Written before the controller exists, so the store it is handed already holds this
        // selection.
        defaults.setString(AudioInputSelectionStore::key("G90"), savedUID);
        // The decoder answers with an empty cycle, so messages appear only where a test writes the
        // history itself; the last callback hands over whatever inputs the rig lists.
        LiveReceiveServices services{AudioInputSelectionStore(defaults),
                                     [](const LiveDigitalCapturedCycle&, const LiveDigitalDecodedCycle*) {
                                         return LiveDigitalDecodedCycle{};
                                     },
                                     {},
                                     [this] { return rig.listed; }};
        live = std::make_unique<LiveReceiveController>(services, "G90");
        live->attachMonitor(rig.monitor.get());
        card = std::make_unique<AudioCardController>(*live, clock, [] { return QStringLiteral("G90"); });
        card->pageAppeared();
        panel = std::make_unique<LiveReceivePanel>(*live, *card, selection, CycleMessageActions{});
        audio = std::make_unique<AudioInputCard>(*live, *card);
        // Shown so that visibility checks, such as the waterfall's isVisible, can pass.
        panel->resize(900, 1400);
        panel->show();
    }

    // findChild gives nullptr for an unknown name, and the tests dereference the result at once,
    // so a renamed widget crashes the test instead of failing an expectation.
    template <typename W> W* in(QWidget* root, const char* name) { return root->findChild<W*>(name); }

    // Declaration order matters: the directory must exist before defaults names a file in it, and
    // the controllers and widgets, declared last, are destroyed first, before the rig and defaults
    // they use.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("defaults.ini")};
    MonitorRig rig;
    // The probe returns an empty outcome at once, so no clock check reaches the network.
    MacClockCheck clock{[](const QString&) { return SNTPClockProbe::Outcome{}; }};
    DigitalSelection selection;
    std::unique_ptr<LiveReceiveController> live;
    std::unique_ptr<AudioCardController> card;
    std::unique_ptr<LiveReceivePanel> panel;
    std::unique_ptr<AudioInputCard> audio;
};

class UnpluggedInputTest : public LiveCardsTest
{
  protected:
    // A UID the rig does not list, so the saved selection points at a missing input.
    UnpluggedInputTest() : LiveCardsTest("usb-unplugged") {}
};

TEST_F(UnpluggedInputTest, SavedInputThatIsGoneShowsItsEntryAndDisablesStart)
{
    for (QWidget* root : std::initializer_list<QWidget*>{panel.get(), audio.get()}) {
        auto* picker = root->findChild<AudioInputPicker*>();
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->currentText(), "Previously selected input is unavailable");
        EXPECT_EQ(picker->itemText(0), "No input selected");
        EXPECT_EQ(picker->itemText(1), "USB Audio CODEC");
    }
    EXPECT_FALSE(in<QPushButton>(panel.get(), "startLiveReceive")->isEnabled());
    EXPECT_FALSE(in<QPushButton>(audio.get(), "startAudioInput")->isEnabled());
    EXPECT_EQ(
        in<QLabel>(audio.get(), "selectionNote")->text(),
        "The selected input is disconnected or unavailable. Choose another input before a future receive "
        "session.");
    EXPECT_TRUE(in<QLabel>(panel.get(), "liveInputNote")->isHidden());

    // Choosing the listed input saves it and enables both starts.
    auto* picker = panel->findChild<AudioInputPicker*>();
    // Index 1 is the listed codec, because index 0 is the "No input selected" entry.
    emit picker->activated(1);
    panel->refresh(); // the page's cards redraw on the controller's changed()
    audio->refresh();
    // Polls until the store holds the new UID instead of expecting it straight after the signal.
    EXPECT_TRUE(test::waitUntil(
        [&] { return defaults.string(AudioInputSelectionStore::key("G90")) == QString("usb-codec"); }));
    EXPECT_TRUE(in<QPushButton>(panel.get(), "startLiveReceive")->isEnabled());
    EXPECT_TRUE(in<QPushButton>(audio.get(), "startAudioInput")->isEnabled());
}

TEST_F(LiveCardsTest, ChoosingTheShownInputAgainStopsTheMonitor)
{
    in<QPushButton>(audio.get(), "startAudioInput")->click();
    ASSERT_TRUE(rig.monitor->isRunning());
    auto* picker = audio->findChild<AudioInputPicker*>();
    EXPECT_EQ(picker->currentText(), "USB Audio CODEC");
    // Re-emitting the current index counts as a new choice and stops the running monitor.
    emit picker->activated(picker->currentIndex());
    EXPECT_FALSE(rig.monitor->isRunning());
    EXPECT_EQ(live->state().liveDecodeStatus, "Audio input changed. Start live receive again.");
}

TEST_F(LiveCardsTest, ClickOnTheCycleWaterfallMovesTheRxCursorAndTheRxColumn)
{
    LiveDigitalDecodedCycle cycle;
    cycle.startedAt = 1'800'000'000.0;
    for (double hz : {1150.0, 1550.0, 1550.1})
        cycle.messages.push_back({static_cast<std::int64_t>(cycle.messages.size()), cycle.startedAt + 0.5, hz,
                                  QStringLiteral("CQ K1ABC FN42"), std::nullopt});
    cycle.waterfall = test::quietBandWaterfall();
    // The history is written directly, bypassing the decoder, and the one cycle is selected.
    live->state().liveCycleHistory = {cycle};
    live->state().liveSelectedCycle = 0;
    panel->refresh();

    auto* rxTitle =
        panel->findChild<CycleActivityColumn*>("rxFrequencyColumn")->findChild<QLabel*>("columnTitle");
    EXPECT_EQ(rxTitle->text(), "Rx frequency (1)"); // 1550.0 is in, 1550.1 is out
    auto* view = panel->findChild<WAVWaterfallView*>("cycleWaterfall");
    ASSERT_TRUE(view->isVisible());
    // The width sets the click mapping: x 200 of 800 is a quarter of the 200 to 4000 Hz span, 200
    // + 0.25 × 3800 = 1150 Hz, the first marker's frequency.
    view->setFixedWidth(800);
    // Gives the event loop time to apply the new width before the click.
    QTest::qWait(20);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(200, view->height() / 2));
    EXPECT_EQ(selection.receiveAudioHz(), 1150.0);
    EXPECT_EQ(rxTitle->text(), "Rx frequency (1)");
    EXPECT_EQ(in<QLabel>(panel.get(), "rxValue")->text(), "1150 Hz");
    EXPECT_EQ(view->accessibleName(),
              "Captured FT8 cycle audio waterfall, 200 to 4000 hertz, 3 decoded message markers");
}

} // namespace
} // namespace velmo::live_cards_test
