// The window-level logic behind the live receive cards: slot texts and the Mac clock check, the live panel's
// rows, Rx filter, status lines and markers, and the audio card's input choice, refresh and clip save.
#include "common/fake_file_panels.h"
#include "common/queue_blocker.h"
#include "live/audio_card_controller.h"
#include "live/clock/mac_clock_check.h"
#include "live/live_receive_panel_view.h"
#include "loopback_chrony.h"
#include "monitor_fakes.h"
#include "support/file_write_queues.h"
#include "support/full_file_system.h"

#include "common/wait_until.h"
#include "support/isolated_text.h"
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace velmo::live_panels_test
{
namespace
{

using test::MonitorRig;

// Returns epoch seconds for a time of day on one fixed UTC day, so expected texts can be written
// as clock times; fractions pass through, e.g. at(12, 0, 52.5) is 52.5 s past noon.
double at(int hour, int minute, double second)
{
    const QDateTime day(QDate(2026, 12, 14), QTime(0, 0), QTimeZone::utc());
    return static_cast<double>(day.toSecsSinceEpoch()) + hour * 3600 + minute * 60 + second;
}

TEST(TimingCardTexts, SlotLinesOfBothModesAtOneMoment)
{
    struct Case {
        double now;
        DigitalSlotMode mode;
        const char* slot;
        const char* boundaries;
        double elapsed;
    };
    // FT8 slots are 15 s (4 a minute) and FT4 slots 7.5 s (8 a minute). At 12:00:20, FT8 gives
    // 20/15 → index 1, shown as slot 2, with boundary 12:00:15, next 12:00:30, 10 s left and 5 s
    // elapsed; FT4 gives 20/7.5 → index 2, slot 3, next 12:00:22.5. The last two cases land
    // exactly on a boundary, which starts the new slot with zero elapsed: 52.5 s is FT4 slot 8
    // with 7.5 s left.
    for (const Case& c :
         {Case{at(12, 0, 20), DigitalSlotMode::ft8, "FT8 slot 2 of 4  ·  10.0 s until the next boundary",
               "Current boundary: 12:00:15.000 UTC  ·  Next: 12:00:30.000 UTC", 5.0},
          Case{at(12, 0, 20), DigitalSlotMode::ft4, "FT4 slot 3 of 8  ·  2.5 s until the next boundary",
               "Current boundary: 12:00:15.000 UTC  ·  Next: 12:00:22.500 UTC", 5.0},
          Case{at(12, 0, 45), DigitalSlotMode::ft8, "FT8 slot 4 of 4  ·  15.0 s until the next boundary",
               "Current boundary: 12:00:45.000 UTC  ·  Next: 12:01:00.000 UTC", 0.0},
          Case{at(12, 0, 52.5), DigitalSlotMode::ft4, "FT4 slot 8 of 8  ·  7.5 s until the next boundary",
               "Current boundary: 12:00:52.500 UTC  ·  Next: 12:01:00.000 UTC", 0.0}}) {
        // The snapshot is optional; the assertion stops the case before a missing one is
        // dereferenced.
        const auto snapshot = DigitalSlotClock::snapshot(c.now, c.mode);
        ASSERT_TRUE(snapshot);
        EXPECT_EQ(TimingCardText::slotLine(*snapshot), c.slot);
        EXPECT_EQ(TimingCardText::boundaryLine(*snapshot), c.boundaries);
        EXPECT_NEAR(snapshot->elapsedSeconds, c.elapsed, 1e-9);
    }
    // The Mac clock line keeps milliseconds: 20.25 s prints as 20.250.
    EXPECT_EQ(TimingCardText::macUTCLine(at(12, 0, 20.25)), "Mac UTC: 12:00:20.250");
}

TEST(TimingCardTexts, OutcomeSentences)
{
    // An offset of -0.0123 s reads as 12 ms behind, the 0.0046 s round trip as 5 ms, and the check
    // time of 07.9 s is shown cut to 09:05:07.
    SNTPClockReading behind{-0.0123, 0.0046, 2, at(9, 5, 7.9)};
    EXPECT_EQ(TimingCardText::outcomeSentence(SNTPClockProbe::Outcome::of(behind), "127.0.0.1"),
              "Checked 09:05:07 UTC · 127.0.0.1: Server estimate: 12 ms behind this Mac. Round trip: 5 ms · "
              "stratum 2. This unauthenticated one-shot estimate does not change the Mac clock.");
    // A zero offset is worded as ahead, so 0 falls on the ahead side of the sign test.
    SNTPClockReading level{0.0, 0.001, 3, at(9, 5, 8)};
    EXPECT_TRUE(TimingCardText::outcomeSentence(SNTPClockProbe::Outcome::of(level), "10.0.0.1")
                    .contains("0 ms ahead of this Mac"));
    // An outcome without a reading still gets the address prefix and colon when the address is
    // empty, followed by the instruction.
    EXPECT_EQ(TimingCardText::outcomeSentence(
                  SNTPClockProbe::Outcome::of(SNTPClockProbe::Outcome::Kind::invalidAddress), ""),
              ": Enter a numeric IPv4 time-server address.");
}

// Runs posted deliveries until the check is over or the time is up.
bool waitForCheck(const MacClockCheck& check)
{
    // False means the wait ran out with the check still marked in progress.
    return test::waitUntil([&] { return !check.state.clockCheckInProgress; });
}

TEST(MacClockCheckTest, TrimsTheAddressRefusesASecondStartAndDropsAResultAfterLeaving)
{
    // The probe runs off the test thread: checkMacClock returns while the probe still spins on
    // release. That is why the counter is atomic and the address list is guarded by a mutex.
    std::atomic<int> calls{0};
    QStringList queried;
    std::mutex lock;
    std::atomic<bool> release{false};
    MacClockCheck check([&](const QString& address) {
        calls += 1;
        {
            std::lock_guard guard(lock);
            queried << address;
        }
        // Holds the first probe until the test has left the page, so its result can only arrive
        // after pageLeft.
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return SNTPClockProbe::Outcome::of(SNTPClockProbe::Outcome::Kind::unavailable);
    });
    // The address the check holds before any edit.
    EXPECT_EQ(check.state.timeServerIPv4, "162.159.200.1");
    // Surrounding spaces and the newline are trimmed, as the queried list at the end shows. The
    // edit also replaces the status with the prompt for a new check.
    check.setTimeServerIPv4("  127.0.0.1\n");
    EXPECT_EQ(check.state.clockCheckStatus, "Address changed. Select Check Mac clock for a new estimate.");
    check.checkMacClock();
    EXPECT_TRUE(check.state.clockCheckInProgress);
    EXPECT_EQ(check.state.clockCheckStatus, "Checking the entered time server once…");
    // Each started check takes a new generation, so an unchanged value proves the second press
    // started nothing.
    const std::int64_t generation = check.state.clockCheckGeneration;
    check.checkMacClock(); // refused while one runs
    EXPECT_EQ(check.state.clockCheckGeneration, generation);

    // Leaving the page: the result in flight is dropped, and the status says the check stopped, never that
    // it is still checking.
    check.pageLeft();
    EXPECT_FALSE(check.state.clockCheckInProgress);
    // Lets the held probe return. The 100 ms wait gives its result time to be delivered, and the
    // status shows the result was discarded.
    release = true;
    QTest::qWait(100);
    EXPECT_EQ(check.state.clockCheckStatus, "Clock check stopped because this page was closed.");

    // A fresh check after leaving runs normally; the probe now returns at once because release
    // stays set.
    check.checkMacClock();
    ASSERT_TRUE(waitForCheck(check));
    EXPECT_EQ(check.state.clockCheckStatus,
              "127.0.0.1: The time server did not answer within three seconds. UDP port 123 may be blocked.");
    // Two calls: the probe abandoned by pageLeft still ran to the end, and only its result was
    // dropped.
    EXPECT_EQ(calls, 2);
    std::lock_guard guard(lock);
    EXPECT_EQ(queried, (QStringList{"127.0.0.1", "127.0.0.1"}));
}

TEST(MacClockCheckTest, EmptyAddressIsRefusedWithoutTraffic)
{
    // Built without a probe argument. The whitespace-only address trims to empty and gets the
    // invalid-address sentence, whose prefix is then empty.
    MacClockCheck check;
    check.setTimeServerIPv4("   ");
    check.checkMacClock();
    ASSERT_TRUE(waitForCheck(check));
    EXPECT_EQ(check.state.clockCheckStatus, ": Enter a numeric IPv4 time-server address.");
}

TEST(MacClockCheckTest, LoopbackChronyGivesItsEstimateSentence)
{
    test::LoopbackChrony chrony;
    ASSERT_TRUE(chrony.error().empty()) << chrony.error();
    const std::uint16_t port = chrony.port();
    // Each check probes the loopback server's own port with a 500 ms limit.
    MacClockCheck check([port](const QString& address) { return SNTPClockProbe::check(address, port, 500); });
    check.setTimeServerIPv4(" 127.0.0.1 ");
    // chronyd answers a moment after it starts.
    for (int attempt = 0; attempt < 20; ++attempt) {
        check.checkMacClock();
        ASSERT_TRUE(waitForCheck(check));
        if (check.state.clockCheckStatus.startsWith("Checked "))
            break;
        // Allows up to 20 tries with 200 ms pauses, about 4 s plus probe time, before the
        // assertions report the last status along with the server's log.
        QTest::qWait(200);
    }
    const QString status = check.state.clockCheckStatus;
    EXPECT_TRUE(status.startsWith("Checked ")) << status.toStdString() << chrony.log().toStdString();
    EXPECT_TRUE(status.contains(" UTC · 127.0.0.1: Server estimate: ")) << status.toStdString();
    // The stratum expected here is whatever the loopback server reports; the closing sentence is
    // fixed text.
    EXPECT_TRUE(
        status.contains("stratum 10. This unauthenticated one-shot estimate does not change the Mac clock."))
        << status.toStdString();
}

LiveDigitalDecodedMessage liveMessage(std::int64_t id, double estimatedAt, double hz, const char* text)
{
    return {id, estimatedAt, hz, text, std::nullopt};
}

// Builds one message per frequency, with ids counting from 0. Each message is estimated 0.5 s
// after the cycle start, so row time labels end in .500.
LiveDigitalDecodedCycle liveCycle(DigitalSlotMode mode, double startedAt, std::vector<double> frequencies)
{
    LiveDigitalDecodedCycle cycle;
    cycle.mode = mode;
    cycle.startedAt = startedAt;
    std::int64_t id = 0;
    for (double hz : frequencies)
        cycle.messages.push_back(liveMessage(id++, startedAt + 0.5, hz, "CQ K1ABC FN42"));
    return cycle;
}

// Keeps row order, so comparisons check both which rows pass the filter and their order.
std::vector<double> frequenciesOf(const std::vector<DigitalCycleMessage>& rows)
{
    std::vector<double> hz;
    for (const DigitalCycleMessage& r : rows)
        hz.push_back(r.baseFrequencyHz);
    return hz;
}

TEST(LivePanelViewTest, RxRowsFollowTheSelectedCyclesMode)
{
    LiveReceiveState state;
    // Chosen around the 1500 Hz Rx frequency: 1449.9 and 1550.1 are 50.1 Hz away, 1450.0 and
    // 1550.0 exactly 50 Hz, 1549.9 inside, and 1600.0 100 Hz away.
    const std::vector<double> hz{1449.9, 1450.0, 1549.9, 1550.0, 1550.1, 1600.0};
    state.liveCycleHistory = {liveCycle(DigitalSlotMode::ft8, at(14, 3, 45), hz),
                              liveCycle(DigitalSlotMode::ft4, at(14, 3, 52.5), hz)};
    state.liveSelectedCycle = 0;
    LiveReceivePanelView v = LivePanelView::view(state, "", "", 1500.0);
    // The FT8 cycle keeps offsets up to and including 50 Hz, so 1449.9, 1550.1 and 1600.0 are left
    // out of rxRows while rows still lists all six messages.
    EXPECT_EQ(frequenciesOf(v.rxRows), (std::vector<double>{1450.0, 1549.9, 1550.0}));
    EXPECT_EQ(v.rows.size(), hz.size());
    EXPECT_EQ(v.rows[0].timeLabel, "14:03:45.500 UTC");

    state.liveSelectedCycle = 1;
    v = LivePanelView::view(state, "", "", 1500.0);
    // The FT4 cycle's wider tolerance admits all six, including 1600.0 at 100 Hz.
    EXPECT_EQ(v.rxRows.size(), hz.size());

    // Outside the history nothing is selected and the live mode sets the tolerance.
    state.liveSelectedCycle = 2;
    state.liveReceiveMode = DigitalSlotMode::ft4;
    v = LivePanelView::view(state, "", "", 1500.0);
    EXPECT_EQ(v.selectedCycle, nullptr);
    EXPECT_TRUE(v.rows.empty());
    EXPECT_EQ(v.rxToleranceHz, 100.0);
}

TEST(LivePanelViewTest, MarkersUseEachCyclesTransmissionLengthAndTheCyclesOwnTimeBase)
{
    LiveReceiveState state;
    state.liveReceiveMode = DigitalSlotMode::ft8;
    // The FT4 cycle starts at 07.5 s, but its message is placed at 06.9 s, before the slot began.
    LiveDigitalDecodedCycle ft4 = liveCycle(DigitalSlotMode::ft4, at(10, 0, 7.5), {});
    ft4.messages.push_back(liveMessage(0, at(10, 0, 6.9), 1200, "CQ K1ABC FN42")); // began before the slot
    // The FT8 cycle carries one 900 Hz message; the live mode is FT8 while the FT4 cycle is the
    // one selected.
    state.liveCycleHistory = {liveCycle(DigitalSlotMode::ft8, at(10, 0, 0), {900}), ft4};
    state.liveSelectedCycle = 1;
    const LiveReceivePanelView v = LivePanelView::view(state, "", "", 1500.0);
    // Rolling markers come from every cycle in history, one per message. Each takes its own
    // cycle's length: 12.64 s for the FT8 message and 5.04 s for the FT4 one, even though the live
    // mode is FT8.
    ASSERT_EQ(v.rollingMarkers.size(), 2u);
    EXPECT_DOUBLE_EQ(v.rollingMarkers[0].durationSeconds, 12.64);
    EXPECT_DOUBLE_EQ(v.rollingMarkers[1].durationSeconds, 5.04);
    // Rolling markers keep absolute epoch seconds. Cycle markers are measured from the selected
    // cycle's start instead: 6.9 - 7.5 = -0.6 s.
    EXPECT_DOUBLE_EQ(v.rollingMarkers[1].startSeconds, at(10, 0, 6.9));
    // Only the selected cycle's single message yields a cycle marker.
    ASSERT_EQ(v.cycleMarkers.size(), 1u);
    EXPECT_NEAR(v.cycleMarkers[0].startSeconds, -0.6, 1e-6);
}

TEST(LivePanelViewTest, StatusLinesKeepTheirOrderAndShowRepeatsOnce)
{
    LiveReceiveState state;
    state.liveDecodeStatus = "Audio input is stopped.";
    // A decode status equal to the audio line appears once. Otherwise the order is receive line,
    // audio line, then decode status.
    EXPECT_EQ(LivePanelView::view(state, "Live digital receive is stopped.", "Audio input is stopped.", 1500)
                  .statusLines,
              (QStringList{"Live digital receive is stopped.", "Audio input is stopped."}));
    state.liveDecodeStatus = "Decoding";
    EXPECT_EQ(LivePanelView::view(state, "A", "B", 1500).statusLines, (QStringList{"A", "B", "Decoding"}));
}

TEST(LivePanelViewTest, ChoosingACycleStopsFollowingAndFollowingSelectsTheNewest)
{
    LiveReceiveState state;
    state.liveCycleHistory = {liveCycle(DigitalSlotMode::ft8, at(1, 0, 0), {}),
                              liveCycle(DigitalSlotMode::ft8, at(1, 0, 15), {}),
                              liveCycle(DigitalSlotMode::ft8, at(1, 0, 30), {})};
    state.liveSelectedCycle = 2;
    // Picking a cycle by hand turns following off.
    LivePanelView::selectCycle(state, 0);
    EXPECT_EQ(state.liveSelectedCycle, 0);
    EXPECT_FALSE(state.liveFollowLatestCycle);
    // Turning following on selects the newest index, 2 of three. Turning it off again leaves the
    // selection where it is.
    LivePanelView::setFollowLatest(state, true);
    EXPECT_EQ(state.liveSelectedCycle, 2);
    LivePanelView::setFollowLatest(state, false);
    EXPECT_EQ(state.liveSelectedCycle, 2);

    const LiveDigitalDecodedCycle& cycle = state.liveCycleHistory[1];
    // The label is the start time to the second plus the message count, 0 here because the cycle
    // was built without frequencies.
    EXPECT_EQ(LivePanelView::cycleButtonLabel(cycle), "01:00:15 · 0");
    EXPECT_EQ(LivePanelView::cycleButtonAccessibleName(cycle),
              "FT8 receive cycle 01:00:15 UTC, 0 decoded messages");
    EXPECT_EQ(LivePanelView::skippedNote(1),
              "1 receive cycle(s) skipped after a capture or decoder queue filled.");
}

TEST(AudioCardTexts, ChoicesNotesLevelsAndClipLines)
{
    LiveReceiveState state;
    // One device is listed while the stored selection names an identifier that is not listed.
    state.audioInputs = {AudioInputDevice{1, "USB Audio CODEC", "usb-codec", 48000, true}};
    state.receiveAudioInputUID = "gone";
    const std::vector<AudioInputChoice> choices = AudioCardText::inputChoices(state);
    // Choices open with the empty-identifier entry, then the listed devices. An unlisted stored
    // identifier adds a trailing entry so the choice stays visible; once the identifier is listed,
    // that entry goes and two remain.
    EXPECT_EQ(choices, (std::vector<AudioInputChoice>{{"No input selected", ""},
                                                      {"USB Audio CODEC", "usb-codec"},
                                                      {"Previously selected input is unavailable", "gone"}}));
    EXPECT_TRUE(AudioCardText::selectionNote(state).orange);
    state.receiveAudioInputUID = "usb-codec";
    EXPECT_EQ(AudioCardText::inputChoices(state).size(), 2u);
    // The device name passes through isolatedText before it enters the sentence.
    EXPECT_EQ(AudioCardText::selectionNote(state).text, "Selected: " + isolatedText(u"USB Audio CODEC") +
                                                            ". This name does not prove a radio connection.");
    state.receiveAudioInputUID.clear();
    EXPECT_EQ(
        AudioCardText::selectionNote(state).text,
        "Choose an audio input, then press Start to monitor its level. Selection alone does not open it.");

    // Levels drop their fraction toward zero, not to the nearest value: -12.7 shows -12 rather
    // than -13, and -0.4 shows 0 with no minus sign.
    EXPECT_EQ(AudioCardText::averageLevel(-12.7f), "Average level: -12 dBFS");
    EXPECT_EQ(AudioCardText::averageLevel(-0.4f), "Average level: 0 dBFS");

    PCM16ClipAnalysis analysis{};
    analysis.nearFullScaleFraction = 0.01;
    // Shown with two decimals. Exactly 1% stays plain while 1.01% turns orange, so the warning
    // starts above 1%.
    EXPECT_EQ(AudioCardText::fullScaleLine(analysis).text,
              "1.00% of samples are near full scale (at least 98%).");
    EXPECT_FALSE(AudioCardText::fullScaleLine(analysis).orange);
    analysis.nearFullScaleFraction = 0.0101;
    EXPECT_EQ(AudioCardText::fullScaleLine(analysis).text,
              "1.01% of samples are near full scale (at least 98%).");
    EXPECT_TRUE(AudioCardText::fullScaleLine(analysis).orange);

    PCM16ClipFrequencyMap map;
    map.windowDurationSeconds = 0.25;
    // With no snapshots both ends read quiet; the per-sample figure is the window duration.
    EXPECT_EQ(AudioCardText::mapSectionsLine(map),
              "First section: quiet  ·  Last section: quiet  ·  0.25 s per sample");
    WAVSpectrumSnapshot loud{};
    loud.strongestFrequencyHz = 1499.6;
    // A missing snapshot reads quiet. A present one shows its strongest frequency rounded to whole
    // hertz: 1499.6 → 1500 Hz.
    map.snapshots = {std::nullopt, loud};
    map.lastStartSeconds = 14.5;
    EXPECT_EQ(AudioCardText::mapSectionsLine(map),
              "First section: quiet  ·  Last section: 1500 Hz  ·  0.25 s per sample");
    // The end is the last start plus one window, 14.5 + 0.25 = 14.75, printed with one decimal as
    // 14.8 s.
    EXPECT_EQ(AudioCardText::mapEndLine(map), "14.8 s");
}

// The audio card over a monitor on a fake input and user defaults in a temporary file.
class AudioCardControllerTest : public ::testing::Test
{
  protected:
    // The stored selection for G90 is written before the controller is built, so usb-codec is
    // selected from the start. The decoder returns an empty cycle, the diagnostics sink is left
    // empty, and listing reads rig.listed on each call, so tests can change it. The card also gets
    // a fixed model and a fixed now of 1,800,000,000 epoch seconds.
    AudioCardControllerTest()
    {
        defaults.setString(AudioInputSelectionStore::key("G90"), "usb-codec");
        LiveReceiveServices services{AudioInputSelectionStore(defaults),
                                     [](const LiveDigitalCapturedCycle&, const LiveDigitalDecodedCycle*) {
                                         return LiveDigitalDecodedCycle{};
                                     },
                                     {},
                                     [this] { return rig.listed; }};
        live = std::make_unique<LiveReceiveController>(services, "G90");
        live->attachMonitor(rig.monitor.get());
        card = std::make_unique<AudioCardController>(
            *live, clock, [] { return QStringLiteral("G90"); }, [] { return 1'800'000'000.0; });
        card->pageAppeared();
    }

    // Starts the input and holds a clip of the given length.
    void holdClip(double seconds)
    {
        card->startAudioInput();
        ASSERT_TRUE(rig.monitor->isRunning());
        card->recordClip();
        // At 8,000 frames a second and two bytes per frame, 12.34 s is 98,720 frames, sent as 48
        // chunks of 2,048 and a last chunk of 416.
        const auto frames = static_cast<std::size_t>(std::lround(seconds * 8'000));
        std::size_t sent = 0;
        while (sent < frames) {
            const std::size_t n = std::min<std::size_t>(2'048, frames - sent);
            rig.backend->deliver(PCM16Bytes(n * 2, 0));
            sent += n;
        }
        // Finishing the recording makes the captured clip available, which the next assertion
        // requires.
        rig.monitor->clipRecorder().finish();
        ASSERT_TRUE(rig.monitor->clipRecorder().capturedClip());
    }

    // Member order matters here. dir exists before defaults takes a path inside it, and live and
    // card come after rig, so they are destroyed before the monitor they were given.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("defaults.ini")};
    MonitorRig rig;
    // The probe answers with a default outcome; these tests use the check only as the card's
    // clock.
    MacClockCheck clock{[](const QString&) { return SNTPClockProbe::Outcome{}; }};
    std::unique_ptr<LiveReceiveController> live;
    std::unique_ptr<AudioCardController> card;
};

TEST_F(AudioCardControllerTest, ChoosingTheSameInputAgainStillResetsEverything)
{
    // By the time the body runs, the clock check holds the injected now.
    EXPECT_EQ(clock.state.digitalClockNow, 1'800'000'000.0);
    ASSERT_TRUE(live->selectedInput());
    holdClip(1.0);
    // Seeds state that a change of input must clear: one history entry and an earlier save
    // sentence.
    live->state().liveCycleHistory.push_back(LiveDigitalDecodedCycle{});
    live->state().clipSaveStatus.text = "Saved earlier";
    const std::int64_t generation = live->state().liveDecodeGeneration;

    // Choosing the input that is already selected still counts as a change. Capture stops, the
    // clip is dropped, history and save status are cleared, and the generation rises by one.
    card->chooseInput("usb-codec");
    EXPECT_FALSE(rig.monitor->isRunning());
    EXPECT_FALSE(rig.monitor->clipRecorder().capturedClip());
    EXPECT_TRUE(live->state().liveCycleHistory.empty());
    EXPECT_TRUE(live->state().clipSaveStatus.text.isEmpty());
    EXPECT_EQ(live->state().liveDecodeGeneration, generation + 1);
    EXPECT_EQ(live->state().liveDecodeStatus, "Audio input changed. Start live receive again.");
    // Stored on the settings queue.
    EXPECT_TRUE(test::waitUntil(
        [&] { return defaults.string(AudioInputSelectionStore::key("G90")) == QString("usb-codec"); }));

    // An empty choice removes the stored key instead of storing an empty identifier.
    card->chooseInput("");
    EXPECT_TRUE(test::waitUntil([&] { return !defaults.contains(AudioInputSelectionStore::key("G90")); }));
}

TEST_F(AudioCardControllerTest, RefreshThatLosesTheChosenInputStopsButKeepsTheChoice)
{
    holdClip(0.5);
    card->refreshInputs(); // still listed: only the list is read again
    EXPECT_TRUE(rig.monitor->isRunning());
    // The input vanishes from the listing.
    rig.listed.clear();
    card->refreshInputs();
    EXPECT_FALSE(rig.monitor->isRunning());
    EXPECT_FALSE(rig.monitor->clipRecorder().capturedClip());
    // The stored choice survives and is shown as the unavailable entry at the end of the choices.
    EXPECT_EQ(live->state().receiveAudioInputUID, "usb-codec");
    EXPECT_EQ(AudioCardText::inputChoices(live->state()).back().title,
              "Previously selected input is unavailable");
    card->startAudioInput(); // nothing to start
    EXPECT_FALSE(rig.monitor->isRunning() || rig.monitor->isStarting());
}

TEST_F(AudioCardControllerTest, SavingAClipWritesTheWAVAndReportsIt)
{
    // Replaces the save panel with a fake that the test answers through panels->answers; it is
    // uninstalled at the end.
    auto panels = fakes::FakeFilePanels::install();
    holdClip(12.34);
    const QString path = dir.filePath("clip.wav");
    panels->answers.push_back(path);
    card->saveAudioClip();
    card->discardClip(); // the copy taken at the start is what gets written
    ASSERT_EQ(panels->requests.size(), 1u);
    // The name is stamped from the injected now of 1,800,000,000 epoch seconds, formatted in UTC.
    EXPECT_EQ(panels->requests[0].request.suggestedName, "Velmo-Audio-20270115-080000.wav");
    ASSERT_TRUE(test::waitUntil([&] { return live->state().clipSaveStatus.text.startsWith("Saved"); }))
        << live->state().clipSaveStatus.text.toStdString();
    // The status gives the duration with two decimals and only the file name.
    EXPECT_EQ(live->state().clipSaveStatus.text, "Saved 12.34 seconds to clip.wav. Nothing was uploaded.");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // That is 44 header bytes plus 98,720 frames × 2 bytes, 197,484 bytes in all.
    EXPECT_EQ(file.size(), 44 + 12.34 * 8'000 * 2);

    // A write that fails reports the system's sentence.
    holdClip(0.5);
    // The folder does not exist, so the write fails and the status carries the system's error
    // after the fixed prefix.
    panels->answers.push_back(dir.filePath("missing/folder/clip.wav"));
    card->saveAudioClip();
    ASSERT_TRUE(test::waitUntil([&] { return live->state().clipSaveStatus.text.startsWith("Could not"); }));
    EXPECT_TRUE(live->state().clipSaveStatus.text.startsWith("Could not save WAV clip: "));

    // A cancelled panel changes nothing.
    card->saveAudioClip();
    // No answer is queued for this request; the short wait lets any status change show.
    QTest::qWait(50);
    EXPECT_TRUE(live->state().clipSaveStatus.text.startsWith("Could not save WAV clip: "));
    // Removes the fake so later tests do not see it.
    FilePanels::install(nullptr);
}

// Save WAV clip… pressed again while the first save waits on the chosen files' queue starts nothing: no
// second panel, the press told the clip's save is still under way, and the first save ends as it would have.
TEST_F(AudioCardControllerTest, ASecondSaveWhileTheFirstIsWrittenIsToldSo)
{
    auto panels = fakes::FakeFilePanels::install();
    holdClip(0.5);
    const QString path = dir.filePath("clip.wav");
    panels->answers.push_back(path);
    panels->answers.push_back(dir.filePath("second.wav"));
    // Lives until the test ends: its job may still be waking when it is released.
    test::QueueBlocker held(chosenFileQueue());
    // The first save takes its panel answer and then waits behind the blocker.
    card->saveAudioClip();
    // Once waiting() is true, the second press lands while the first save is under way.
    ASSERT_TRUE(test::waitUntil([&] { return card->clipSave().waiting(); }));
    card->saveAudioClip();
    EXPECT_EQ(live->state().clipSaveStatus.text, "The save of the WAV clip is still under way.");
    // Still one request: the second press opened no panel, so the second answer stays unused.
    EXPECT_EQ(panels->requests.size(), 1u);
    held.release();
    // After release, the first save finishes and underWay clears.
    ASSERT_TRUE(test::waitUntil([&] { return !card->clipSave().underWay(); }));
    EXPECT_TRUE(live->state().clipSaveStatus.text.startsWith("Saved ") &&
                live->state().clipSaveStatus.text.contains("to clip.wav."))
        << live->state().clipSaveStatus.text.toStdString();
    // Nothing was written for the answer the second press never asked for.
    EXPECT_FALSE(QFile::exists(dir.filePath("second.wav")));
    FilePanels::install(nullptr);
}

TEST_F(AudioCardControllerTest, SavingOntoAFullDiskFailsAndLeavesTheEarlierFile)
{
    auto panels = fakes::FakeFilePanels::install();
    test::FullFileSystem disk;
    // The earlier file is written before the disk is filled, so the failed save can be compared
    // with it.
    ASSERT_TRUE(disk.put("clip.wav", "earlier clip"));
    disk.fill();
    holdClip(0.5); // 8,044 bytes of WAV
    panels->answers.push_back(disk.path("clip.wav"));
    card->saveAudioClip();
    // Waits for a final status, one that is neither empty nor the in-progress Saving sentence.
    ASSERT_TRUE(test::waitUntil([&] {
        const QString& status = live->state().clipSaveStatus.text;
        return !status.isEmpty() && !status.startsWith("Saving");
    })) << live->state().clipSaveStatus.text.toStdString();
    // Frees the disk only after the save has ended.
    disk.release();
    EXPECT_EQ(live->state().clipSaveStatus.text, "Could not save WAV clip: " + disk.cause());
    QFile file(disk.path("clip.wav"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The failed save left the earlier contents in place rather than a partial clip.
    EXPECT_EQ(file.readAll(), "earlier clip");
    FilePanels::install(nullptr);
}

} // namespace
} // namespace velmo::live_panels_test
