/*
 * Tests drive live receive from captured cycles through decoding into history, status sentences
 * and diagnostics records. Cycles enter either through processLiveCapturedCycle or through the
 * fake monitor. A scripted decoder logs each call and builds messages from the cycle, and a
 * collecting sink keeps each record with its channel. Decodes finish off the test thread, so the
 * call log is locked and settle waits for the work in progress before results are read. The cases
 * cover the queue and skip counts, the 20-entry history and its selection, the record layout,
 * failures, and results dropped after a stop, a reset or an ended capture.
 */
#include "live/audio_card_controller.h"
#include "live/clock/mac_clock_check.h"
#include "live/live_receive_controller.h"
#include "live_test_support.h"
#include "monitor_fakes.h"

#include "common/qt_printers.h"

#include "common/wait_until.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace velmo::test
{
namespace
{

// Builds a cycle at 8 kHz with four zero samples, plus two more when following is set. The
// scripted decoder looks only at the start, the mode and whether following audio is present.
LiveDigitalCapturedCycle captured(double startedAt, bool following = false,
                                  DigitalSlotMode mode = DigitalSlotMode::ft8)
{
    LiveDigitalCapturedCycle c;
    c.mode = mode;
    c.startedAt = startedAt;
    c.sampleRate = 8'000;
    c.pcm16Samples = PCM16Bytes(8, 0);
    if (following)
        c.followingPCM16Samples = PCM16Bytes(4, 0);
    return c;
}

// previous is held by value, so the log keeps no pointer handed to the decoder.
struct DecodeCall {
    double startedAt;
    bool following;
    std::optional<LiveDigitalDecodedCycle> previous;
};

// Live receive over a monitor on a fake input, a scripted decoder and a collecting diagnostics sink.
class LiveReceiveControllerTest : public ::testing::Test
{
  protected:
    LiveReceiveControllerTest()
    {
        // Written before the controller exists, so usb-codec is selected when refreshInputs reads
        // rig.listed.
        defaults.setString(AudioInputSelectionStore::key("G90"), "usb-codec");
        LiveReceiveServices services{
            AudioInputSelectionStore(defaults),
            [this](const LiveDigitalCapturedCycle& c, const LiveDigitalDecodedCycle* previous) {
                return decode(c, previous);
            },
            [this](const QByteArray& record, const QString& channel) {
                records.push_back(record);
                channels.push_back(channel);
            },
            [this] { return rig.listed; }};
        controller = std::make_unique<LiveReceiveController>(services, "G90");
        controller->attachMonitor(rig.monitor.get());
        controller->pageAppeared();
        controller->refreshInputs();
    }

    LiveDigitalDecodedCycle decode(const LiveDigitalCapturedCycle& c, const LiveDigitalDecodedCycle* previous)
    {
        // Decodes arrive off the test thread, so the call log is appended under the lock.
        std::lock_guard lock(callsLock);
        calls.push_back({c.startedAt, c.followingPCM16Samples.has_value(),
                         previous ? std::optional(*previous) : std::nullopt});
        // A set failWith makes every decode throw its text.
        if (failWith)
            throw std::runtime_error(failWith->toStdString());
        LiveDigitalDecodedCycle d;
        d.mode = c.mode;
        d.startedAt = c.startedAt;
        d.decoderSeconds = 0.75;
        // Each cycle yields messagesPerCycle messages, plus one when following audio came with it.
        // With the default of 2, a plain delivery gives 2 messages at 1000 and 1001 Hz, and one
        // with following audio gives 3.
        for (int k = 0; k < messagesPerCycle + (c.followingPCM16Samples ? 1 : 0); ++k)
            d.messages.push_back(LiveDigitalDecodedMessage{k, c.startedAt + 0.5, 1000.0 + k,
                                                           QStringLiteral("CQ K1ABC FN42"), std::nullopt});
        return d;
    }

    void startLive()
    {
        controller->startLiveReceive();
        ASSERT_TRUE(rig.monitor->isLiveCycleCapture());
    }
    // Lets every decode finish and publish, the queued ones included.
    void settle()
    {
        // Waits for the in-progress flag to clear, then 20 ms more for results posted after it.
        EXPECT_TRUE(test::waitUntil([&] { return !controller->state().liveDecodeInProgress; }));
        QTest::qWait(20);
    }
    std::vector<double> historyStarts() const
    {
        std::vector<double> out;
        for (const auto& d : controller->state().liveCycleHistory)
            out.push_back(d.startedAt);
        return out;
    }
    const LiveReceiveState& state() const { return controller->state(); }

    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("defaults.ini")};
    MonitorRig rig;
    std::unique_ptr<LiveReceiveController> controller;
    std::mutex callsLock;
    std::vector<DecodeCall> calls;
    std::optional<QString> failWith;
    int messagesPerCycle = 2;
    std::vector<QByteArray> records;
    std::vector<QString> channels;
};

TEST_F(LiveReceiveControllerTest, SixCyclesAtOnceDecodeOneQueueFourAndSkipOne)
{
    startLive();
    EXPECT_EQ(state().liveDecodeStatus, "Waiting for the next complete FT8 UTC audio cycle…");
    // Six FT8 cycles 15 s apart arrive before any decode ends. The first starts decoding, the next
    // four fill the queue, and the sixth finds the queue full.
    for (int k = 0; k < 6; ++k)
        controller->processLiveCapturedCycle(captured(utc(12, 0, 15.0 * k)));
    EXPECT_TRUE(state().liveDecodeInProgress);
    EXPECT_EQ(state().queuedLiveCycles.count(), 4);
    EXPECT_EQ(state().liveSkippedCycles, 1);
    EXPECT_EQ(state().liveDecodeStatus, "A receive cycle is queued while the previous audio is decoded.");
    settle();
    // The skipped cycle is 12:00:15, the oldest queued one, so a full queue drops its oldest entry
    // to make room for the newest, 12:01:15.
    EXPECT_EQ(historyStarts(), (std::vector<double>{utc(12, 0, 0), utc(12, 0, 30), utc(12, 0, 45),
                                                    utc(12, 1, 0), utc(12, 1, 15)}));
    // While following, the selection is the last of the five entries, and the status names the
    // newest cycle with its two messages.
    EXPECT_EQ(state().liveSelectedCycle, 4);
    EXPECT_EQ(state().liveDecodeStatus, "2 validated message(s) in the 12:01:15 UTC cycle.");
}

TEST_F(LiveReceiveControllerTest, SecondDeliveryBuildsOnTheFirstAndReplacesItInPlace)
{
    startLive();
    controller->processLiveCapturedCycle(captured(utc(14, 3, 30)));
    settle();
    controller->processLiveCapturedCycle(captured(utc(14, 3, 45)));
    settle();
    // Following is off and the first entry is picked, so the replacement below must not move the
    // selection.
    controller->state().liveFollowLatestCycle = false;
    controller->state().liveSelectedCycle = 0;
    // The same slot again, now with following audio. The decoder is handed the 14:03:45 history
    // entry, and the result replaces that entry in place with 2 + 1 = 3 messages.
    controller->processLiveCapturedCycle(captured(utc(14, 3, 45), true));
    settle();
    ASSERT_EQ(calls.size(), 3u);
    ASSERT_TRUE(calls[2].previous);
    EXPECT_EQ(calls[2].previous->startedAt, utc(14, 3, 45));
    EXPECT_EQ(historyStarts(), (std::vector<double>{utc(14, 3, 30), utc(14, 3, 45)}));
    EXPECT_EQ(state().liveCycleHistory[1].messages.size(), 3u);
    EXPECT_EQ(state().liveSelectedCycle, 0);
    // Every decode writes a record, the replacement included.
    EXPECT_EQ(records.size(), 3u);
    EXPECT_EQ(state().liveDecodeStatus, "3 validated message(s) in the 14:03:45 UTC cycle.");

    // A copy without following audio never looks the slot up, but its result still replaces the entry.
    controller->processLiveCapturedCycle(captured(utc(14, 3, 45)));
    settle();
    EXPECT_FALSE(calls[3].previous);
    EXPECT_EQ(historyStarts(), (std::vector<double>{utc(14, 3, 30), utc(14, 3, 45)}));
}

TEST_F(LiveReceiveControllerTest, HistoryKeepsTwentyAndTheSelectionFollowsItsRules)
{
    struct Case {
        bool follow;
        std::int64_t selected;
        std::int64_t expected;
    };
    // Twenty cycles from 12:00:00 to 12:04:45 fill the history, and the 21st at 12:05:00 pushes
    // out the oldest, so the front becomes 12:00:15. Following selects index 19. A hand-picked
    // index 5 moves to 4 along with its entry, and index 0, whose entry was dropped, stays 0.
    for (Case c : {Case{true, 0, 19}, Case{false, 5, 4}, Case{false, 0, 0}}) {
        startLive();
        for (int k = 0; k < 20; ++k) {
            controller->processLiveCapturedCycle(captured(utc(12, 0, 15.0 * k)));
            settle();
        }
        controller->state().liveFollowLatestCycle = c.follow;
        controller->state().liveSelectedCycle = c.selected;
        controller->processLiveCapturedCycle(captured(utc(12, 5, 0)));
        settle();
        ASSERT_EQ(state().liveCycleHistory.size(), 20u);
        EXPECT_EQ(state().liveCycleHistory.front().startedAt, utc(12, 0, 15));
        EXPECT_EQ(state().liveCycleHistory.back().startedAt, utc(12, 5, 0));
        EXPECT_EQ(state().liveSelectedCycle, c.expected) << c.follow << " " << c.selected;
    }
}

TEST_F(LiveReceiveControllerTest, RecordHasExactlyItsFiveKeys)
{
    startLive();
    // With no messages the record still carries an empty messages array.
    messagesPerCycle = 0;
    controller->processLiveCapturedCycle(captured(utc(14, 3, 45)));
    settle();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(channels[0], "receive");
    // The record is written as one line.
    EXPECT_FALSE(records[0].contains('\n'));
    const QJsonObject record = QJsonDocument::fromJson(records[0]).object();
    // QJsonObject lists keys in sorted order, so this compares the exact set of five keys.
    EXPECT_EQ(record.keys(), (QStringList{"cycleStartUTC", "decodeSeconds", "event", "messages", "mode"}));
    EXPECT_EQ(record["event"].toString(), "capture-slot-decoded");
    EXPECT_EQ(record["mode"].toString(), "FT8");
    // The cycle start is written in UTC with milliseconds and a Z suffix; the FT4 start below at
    // 7.5 s shows .500.
    EXPECT_EQ(record["cycleStartUTC"].toString(), "2026-03-01T14:03:45.000Z");
    EXPECT_EQ(record["decodeSeconds"].toDouble(), 0.75);
    EXPECT_TRUE(record["messages"].isArray());
    EXPECT_TRUE(record["messages"].toArray().isEmpty());
    EXPECT_EQ(state().liveDecodeStatus, "0 validated message(s) in the 14:03:45 UTC cycle.");

    messagesPerCycle = 1;
    controller->processLiveCapturedCycle(captured(utc(14, 4, 7.5), false, DigitalSlotMode::ft4));
    settle();
    const QJsonObject second = QJsonDocument::fromJson(records[1]).object();
    EXPECT_EQ(second["mode"].toString(), "FT4");
    EXPECT_EQ(second["cycleStartUTC"].toString(), "2026-03-01T14:04:07.500Z");
    // Messages are written as their texts only.
    EXPECT_EQ(second["messages"].toArray(), QJsonArray{"CQ K1ABC FN42"});
}

TEST_F(LiveReceiveControllerTest, FailedDecodeSetsItsSentenceAndTheNextCycleStarts)
{
    startLive();
    failWith = "The captured receive cycle has an unsupported audio length or format.";
    controller->processLiveCapturedCycle(captured(utc(12, 0, 0)));
    controller->processLiveCapturedCycle(captured(utc(12, 0, 15)));
    // Both cycles reach the decoder: the failure of the first does not stop the queued second.
    ASSERT_TRUE(test::waitUntil([&] { return calls.size() == 2; }));
    settle();
    // Neither failed cycle enters history or writes a record, and the status keeps the thrown text
    // after the fixed prefix.
    EXPECT_TRUE(state().liveCycleHistory.empty());
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(
        state().liveDecodeStatus,
        "Cycle could not be decoded: The captured receive cycle has an unsupported audio length or format.");
}

TEST_F(LiveReceiveControllerTest, ResultsAfterAResetOrAfterCaptureEndedAreDropped)
{
    startLive();
    controller->processLiveCapturedCycle(captured(utc(12, 0, 0)));
    // Stops while the first decode runs; history is kept, as the sentence says.
    controller->stopLiveReceive();
    EXPECT_EQ(state().liveDecodeStatus,
              "Live receive stopped. Earlier decoded cycles remain visible in this window.");
    startLive(); // capture is on again, but the result belongs to the earlier run
    // Gives the earlier run's result time to arrive; it is dropped instead of published.
    QTest::qWait(100);
    EXPECT_TRUE(state().liveCycleHistory.empty());
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(state().liveDecodeStatus, "Waiting for the next complete FT8 UTC audio cycle…");

    // The model changes while a decode runs and cycles wait: the monitor stops, the generation stays.
    controller->processLiveCapturedCycle(captured(utc(12, 0, 15)));
    controller->processLiveCapturedCycle(captured(utc(12, 0, 30)));
    controller->selectModel("G106");
    QTest::qWait(100);
    EXPECT_TRUE(state().liveCycleHistory.empty());
    EXPECT_TRUE(records.empty());
    EXPECT_FALSE(state().liveDecodeInProgress);
    EXPECT_TRUE(state().queuedLiveCycles.isEmpty());
    // Only two decoder calls in all, for 12:00:00 and 12:00:15. The queued 12:00:30 is discarded
    // without being decoded.
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(LiveReceiveControllerTest, CaptureEndedUnderADecodeLeavesASentenceThatStillHolds)
{
    // Three ways capture ends without a reset of the pipeline, each with one cycle decoding and one waiting:
    // the late result is dropped, and the sentence no longer claims that a cycle is decoded or waits.
    MacClockCheck clock{[](const QString&) { return SNTPClockProbe::Outcome{}; }};
    // A card on the same controller supplies two of the endings.
    AudioCardController card(*controller, clock, [] { return QStringLiteral("G90"); });
    const std::vector<std::pair<const char*, std::function<void()>>> endings{
        {"a change of radio model", [&] { controller->selectModel("G106"); }},
        {"Stop audio input", [&] { card.stopAudioInput(); }},
        {"Refresh audio inputs with the input gone", [&] {
             rig.listed.clear();
             card.refreshInputs();
         }}};
    for (const auto& [ending, end] : endings) {
        // Each pass restores a listed input and the selection, because the previous ending may
        // have cleared the list.
        rig.listed = {AudioInputDevice{1, "USB Audio CODEC", "usb-codec", 8'000, true}};
        controller->refreshInputs();
        controller->state().receiveAudioInputUID = "usb-codec";
        startLive();
        // One cycle decodes while the second waits, as the next assertion checks.
        controller->processLiveCapturedCycle(captured(utc(12, 0, 0)));
        controller->processLiveCapturedCycle(captured(utc(12, 0, 15)));
        ASSERT_EQ(state().liveDecodeStatus, "A receive cycle is queued while the previous audio is decoded.")
            << ending;
        end();
        ASSERT_FALSE(rig.monitor->isLiveCycleCapture()) << ending;
        // After settling, the late result is gone and the status is the plain stopped sentence.
        settle();
        EXPECT_TRUE(state().queuedLiveCycles.isEmpty()) << ending;
        EXPECT_TRUE(state().liveCycleHistory.empty()) << ending;
        EXPECT_EQ(state().liveDecodeStatus, "Live digital receive is stopped.") << ending;
    }
}

TEST_F(LiveReceiveControllerTest, StartNeedsAListedInputAndReusesARunningMeter)
{
    // With an identifier missing from the listing, start returns with the status untouched and the
    // input never opened.
    controller->state().receiveAudioInputUID = "gone";
    controller->state().liveDecodeStatus = "before";
    controller->startLiveReceive();
    EXPECT_EQ(state().liveDecodeStatus, "before");
    EXPECT_EQ(rig.backend->opens, 0);

    controller->state().receiveAudioInputUID = "usb-codec";
    // The meter has opened the input once already. Starting live receive then switches it to cycle
    // capture without a second open.
    rig.monitor->start(rig.input()); // the level meter runs already
    // The FT4 mode chosen before start appears in the waiting sentence.
    controller->state().liveReceiveMode = DigitalSlotMode::ft4;
    controller->startLiveReceive();
    EXPECT_EQ(rig.backend->opens, 1);
    EXPECT_TRUE(rig.monitor->isLiveCycleCapture());
    EXPECT_EQ(state().liveDecodeStatus, "Waiting for the next complete FT4 UTC audio cycle…");
}

TEST_F(LiveReceiveControllerTest, RefusedStartLeavesTheMonitorsReason)
{
    // The monitor refuses to open, and its reason becomes the decode status.
    rig.permission->authorization = MicrophoneAuthorization::denied;
    controller->startLiveReceive();
    EXPECT_EQ(state().liveDecodeStatus,
              "Microphone access is unavailable. Check macOS Privacy & Security settings.");
}

TEST_F(LiveReceiveControllerTest, StallAndVanishedInputResetThePipeline)
{
    struct Case {
        bool vanish;
        const char* sentence;
    };
    // Each case ends the input a different way while one decode runs and a cycle waits: by a
    // stall, or by the input leaving the listing.
    for (Case c :
         {Case{false, "Audio input stalled. Check the USB connection, then press Start live receive again."},
          Case{true,
               "Selected audio input disappeared. Reconnect it, then press Start live receive again."}}) {
        startLive();
        controller->processLiveCapturedCycle(captured(utc(12, 0, 0)));
        // The first cycle is decoded and stays in history; the next two are in flight when the
        // input ends.
        settle();
        controller->processLiveCapturedCycle(captured(utc(12, 0, 15)));
        controller->processLiveCapturedCycle(captured(utc(12, 0, 30)));
        const std::int64_t generation = state().liveDecodeGeneration;
        if (c.vanish) {
            // The listing gains another device and loses usb-codec. Two deliveries a second apart,
            // each followed by a level refresh, let the monitor notice the input is gone.
            rig.listed.push_back(AudioInputDevice{2, "Other", "other", 48'000, false});
            rig.listed.erase(rig.listed.begin());
            for (int k = 0; k < 2; ++k) {
                rig.clock->uptime += 1.0;
                rig.backend->deliver(PCM16Bytes(160, 0));
                rig.monitor->refreshLevel();
            }
        } else {
            // Advances uptime by 3.5 s with no audio delivered.
            rig.clock->uptime += 3.5;
            rig.monitor->refreshLevel();
        }
        EXPECT_EQ(state().liveDecodeStatus, c.sentence);
        // Either ending resets the pipeline: the generation rises by one, nothing runs or waits,
        // the earlier decoded cycle stays, and the input list is read again.
        EXPECT_EQ(state().liveDecodeGeneration, generation + 1);
        EXPECT_FALSE(state().liveDecodeInProgress);
        EXPECT_TRUE(state().queuedLiveCycles.isEmpty());
        EXPECT_EQ(state().liveCycleHistory.size(), 1u);
        EXPECT_EQ(state().audioInputs, rig.listed);
        // The decode in flight ends within the wait, and its result is not added.
        QTest::qWait(50);
        EXPECT_EQ(state().liveCycleHistory.size(), 1u);
        // Restores the input for the next case.
        rig.listed = {AudioInputDevice{1, "USB Audio CODEC", "usb-codec", 8'000, true}};
        controller->refreshInputs();
    }
}

TEST_F(LiveReceiveControllerTest, MonitorCyclesAreDrainedOnlyWhileCaptureRuns)
{
    startLive();
    // Five FT8 slots at 8 kHz reach the monitor undrained: it keeps four and counts one dropped.
    controller->pageDisappeared();
    rig.monitor->start(rig.input(), DigitalSlotMode::ft8);
    controller->pageAppeared();
    // Sends 751 deliveries of 800 frames while the wall clock moves 0.1 s each time. That is
    // 600,800 frames, or 75.1 s at 8 kHz, just past the end of the fifth 15 s slot.
    for (int k = 0; k < 5 * 150 + 1; ++k) {
        rig.clock->wall = utc(12, 0, 0) + (k + 1) * 0.1;
        rig.backend->deliver(ramp(800, k * 800));
    }
    // Lets the monitor finish its cycle work before the page goes away.
    rig.monitor->waitForCycleQueue();
    controller->pageDisappeared(); // the handlers are gone: nothing drained
    // Posted deliveries run with the handlers gone, so no cycle reaches the decoder.
    rig.poster->runPosted();
    EXPECT_TRUE(calls.empty());

    rig.monitor->start(rig.input(), DigitalSlotMode::ft8);
    controller->pageAppeared();
    for (int k = 0; k < 5 * 150 + 1; ++k) {
        rig.clock->wall = utc(12, 10, 0) + (k + 1) * 0.1;
        rig.backend->deliver(ramp(800, k * 800));
        // Every tenth delivery, one second of audio, the posted cycles are handed over and
        // decoded, so the monitor's queue never fills.
        if (k % 10 == 0) {
            rig.monitor->waitForCycleQueue();
            rig.poster->runPosted();
            settle();
        }
    }
    rig.monitor->waitForCycleQueue();
    rig.poster->runPosted();
    settle();
    // Five slots from 12:10:00, with nothing skipped because the queue was drained.
    EXPECT_EQ(historyStarts(), (std::vector<double>{utc(12, 10, 0), utc(12, 10, 15), utc(12, 10, 30),
                                                    utc(12, 10, 45), utc(12, 11, 0)}));
    // Each of the first four entries carries 2 + 1 = 3 messages after its slot was decoded again
    // with the audio that followed it.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(state().liveCycleHistory[k].messages.size(), 3u)
            << "decoded again with its following audio";
    EXPECT_EQ(state().liveSkippedCycles, 0);
}

} // namespace
} // namespace velmo::test
