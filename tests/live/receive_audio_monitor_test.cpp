/*
 * Tests ReceiveAudioMonitor on a MonitorRig, so the test drives every clock reading, permission
 * answer, audio buffer and main-thread task. The tests cover level mapping, which read-back rates
 * allow cycles and clips, start and stop status text, permission races, stall and disappearance
 * detection, and the cutting of UTC-aligned FT8 and FT4 cycles from ramp audio. Cycle tests feed
 * audio, wait for the monitor's cycle queue, then run the posted work before draining, since
 * finished cycles reach the monitor only through the poster.
 */
#include "live_test_support.h"
#include "monitor_fakes.h"
#include "support/isolated_text.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <limits>

namespace velmo::test
{
namespace
{

const QString stalledStatus =
    "Audio input stopped because no buffers arrived for over 3 seconds. Check the USB "
    "connection, then press Start again.";

TEST(ReceiveAudioMonitor, LevelMappingAndMeterFill)
{
    struct Case {
        float power;
        float level;
        double fraction;
    };
    // Expected: the level is the power held within -60 to 0 dB, with NaN read as -60, and the
    // meter fills linearly, so -12.5 dB gives (-12.5 + 60) / 60 = 47.5 / 60.
    for (Case c : {Case{-75, -60, 0}, Case{-12.5f, -12.5f, 47.5 / 60}, Case{3, 0, 1},
                   Case{std::numeric_limits<float>::quiet_NaN(), -60, 0}}) {
        MonitorRig rig;
        rig.monitor->start(rig.input());
        // Set after start, because the session only exists once the backend has opened.
        rig.backend->session->power = c.power;
        rig.monitor->refreshLevel();
        EXPECT_EQ(rig.monitor->levelDBFS(), c.level) << c.power;
        EXPECT_NEAR(rig.monitor->meterFraction(), c.fraction, 1e-6) << c.power;
    }
}

TEST(ReceiveAudioMonitor, ReadBackRateDecidesWhetherCyclesAndClipsWork)
{
    struct Case {
        double nominal;
        std::optional<double> readBack;
        double requested;
        std::uint32_t rate;
    };
    // A nominal rate of 0 requests 48000. A read-back 0.0004 off the request is accepted, but 0.5
    // Hz off or a different rate leaves inputSampleRate at 0. That turns off clips and live cycles
    // while the meter keeps running.
    for (Case c : {Case{0, std::nullopt, 48'000, 48'000}, Case{44'100, std::nullopt, 44'100, 44'100},
                   Case{44'100, 44'100.0004, 44'100, 44'100}, Case{44'100, 44'100.5, 44'100, 0},
                   Case{48'000, 7'999, 48'000, 0}}) {
        MonitorRig rig(c.nominal);
        rig.backend->readBackRate = c.readBack;
        rig.monitor->start(rig.input());
        EXPECT_EQ(rig.backend->lastRequest.sampleRate, c.requested);
        EXPECT_EQ(rig.monitor->inputSampleRate(), c.rate);
        EXPECT_TRUE(rig.monitor->isRunning()); // the meter works in every case
        EXPECT_EQ(rig.monitor->canRecordClip(), c.rate != 0);
        rig.monitor->startLiveCycles(DigitalSlotMode::ft8);
        EXPECT_EQ(rig.monitor->isLiveCycleCapture(), c.rate != 0);
        if (c.rate == 0) {
            EXPECT_EQ(rig.monitor->liveCycleStatus(),
                      "Start a compatible, selected audio input before live digital receive.");
            rig.monitor->startClip();
            EXPECT_EQ(rig.monitor->clipRecorder().recordingStatus(),
                      "This input's capture format is unavailable for a 16-bit mono WAV clip.");
        }
    }
}

TEST(ReceiveAudioMonitor, StartWithLiveModeOpensThenReceives)
{
    MonitorRig rig;
    QStringList statuses;
    // Records the status pair at each changed emission, to check the order in which monitoring and
    // live cycles were reported.
    QObject::connect(rig.monitor.get(), &ReceiveAudioMonitor::changed,
                     [&] { statuses.append(rig.monitor->status() + "|" + rig.monitor->liveCycleStatus()); });
    rig.monitor->start(rig.input(), DigitalSlotMode::ft8);
    EXPECT_TRUE(rig.monitor->isRunning());
    EXPECT_FALSE(rig.monitor->isStarting());
    EXPECT_EQ(rig.monitor->status(),
              "Monitoring " + isolatedText(u"USB Audio CODEC") +
                  ". Recording needs a separate action; audio is never uploaded or sent to the radio.");
    EXPECT_EQ(rig.monitor->liveCycleStatus(),
              "Receiving FT8 audio cycles. The first partial UTC cycle is skipped.");
    // Finds a state that already says Monitoring but not yet Receiving, showing the input opened
    // before cycles began.
    const auto monitoringFirst = std::find_if(statuses.begin(), statuses.end(), [](const QString& s) {
        return s.startsWith("Monitoring") && !s.contains("Receiving");
    });
    EXPECT_NE(monitoringFirst, statuses.end());

    rig.monitor->start(rig.input()); // already running: nothing
    EXPECT_EQ(rig.backend->opens, 1);
    rig.monitor->stop();
    EXPECT_TRUE(rig.backend->closed);
    EXPECT_EQ(rig.monitor->status(), "Audio input is stopped.");
    EXPECT_EQ(rig.monitor->liveCycleStatus(), "Live digital receive is stopped.");
}

TEST(ReceiveAudioMonitor, OpenFailureNamesTheStatus)
{
    MonitorRig rig;
    // The backend's code must appear in the status text.
    rig.backend->failStatus = -10;
    rig.monitor->start(rig.input(), DigitalSlotMode::ft4);
    EXPECT_FALSE(rig.monitor->isRunning());
    EXPECT_FALSE(rig.monitor->isStarting());
    EXPECT_EQ(rig.monitor->status(),
              "The selected audio input could not start (code -10). No audio was saved.");
    EXPECT_EQ(rig.monitor->liveCycleStatus(), "Live digital receive is stopped.");
}

TEST(ReceiveAudioMonitor, PermissionAnswersAndTheirRaces)
{
    {
        MonitorRig rig;
        rig.permission->authorization = MicrophoneAuthorization::denied;
        rig.monitor->start(rig.input(), DigitalSlotMode::ft8);
        EXPECT_EQ(rig.monitor->status(),
                  "Microphone access is unavailable. Check macOS Privacy & Security settings.");
        EXPECT_EQ(rig.monitor->liveCycleStatus(), rig.monitor->status());
        EXPECT_EQ(rig.backend->opens, 0);
    }
    {
        MonitorRig rig;
        rig.permission->authorization = MicrophoneAuthorization::unexpected;
        rig.monitor->start(rig.input());
        EXPECT_EQ(rig.monitor->status(),
                  "Microphone access could not be determined. Audio input remains stopped.");
        EXPECT_EQ(rig.monitor->liveCycleStatus(), "Live digital receive is stopped.");
    }
    {
        // Asking: start again does nothing; stop, then a grant and the 30-s re-read open nothing.
        MonitorRig rig;
        rig.permission->authorization = MicrophoneAuthorization::notDetermined;
        rig.monitor->start(rig.input());
        EXPECT_TRUE(rig.monitor->isStarting());
        EXPECT_EQ(rig.monitor->status(), "Checking microphone access…");
        rig.monitor->start(rig.input());
        ASSERT_EQ(rig.permission->pending.size(), 1u);
        // Asking also schedules a 30-s re-read of the authorization as delayed work, and the
        // second start added neither a request nor a re-read.
        ASSERT_EQ(rig.poster->delayed.size(), 1u);
        EXPECT_EQ(rig.poster->delayed[0].first, 30.0);
        rig.monitor->stop();
        rig.permission->authorization = MicrophoneAuthorization::authorized;
        // The grant arrives after stop and its posted reply runs, then the delayed re-read runs;
        // neither opens the input.
        rig.permission->pending[0](true);
        rig.poster->runPosted();
        rig.poster->delayed[0].second();
        EXPECT_EQ(rig.backend->opens, 0);
        EXPECT_EQ(rig.monitor->status(), "Audio input is stopped.");
    }
    {
        MonitorRig rig;
        rig.permission->authorization = MicrophoneAuthorization::notDetermined;
        rig.monitor->start(rig.input(), DigitalSlotMode::ft8);
        // The denial reaches the monitor only once the poster runs its reply.
        rig.permission->pending[0](false);
        rig.poster->runPosted();
        EXPECT_EQ(rig.monitor->status(), "Microphone access was not granted. Audio input remains stopped.");
        EXPECT_EQ(rig.monitor->liveCycleStatus(), rig.monitor->status());
        rig.poster->delayed[0].second(); // answered already: the re-read does nothing
        EXPECT_EQ(rig.monitor->status(), "Microphone access was not granted. Audio input remains stopped.");
    }
    {
        MonitorRig rig;
        rig.permission->authorization = MicrophoneAuthorization::notDetermined;
        rig.monitor->start(rig.input());
        // With no answer, the 30-s re-read reports the unanswered request and ends the starting
        // state.
        rig.poster->delayed[0].second();
        EXPECT_TRUE(
            rig.monitor->status().startsWith("macOS did not answer this build's microphone request."));
        EXPECT_FALSE(rig.monitor->isStarting());
    }
}

TEST(ReceiveAudioMonitor, StallAfterMoreThanThreeSecondsWithoutBuffers)
{
    // Stalled only once more than 3 s have passed since the last buffer: 3.0 s is not, 3.2 s is.
    // No buffer yet, a clock going back, and an infinite now never count.
    EXPECT_FALSE(AudioCaptureLiveness::hasStalled(10.0, 13.0));
    EXPECT_TRUE(AudioCaptureLiveness::hasStalled(10.0, 13.2));
    EXPECT_FALSE(AudioCaptureLiveness::hasStalled(std::nullopt, 100.0));
    EXPECT_FALSE(AudioCaptureLiveness::hasStalled(10.0, 9.0));
    EXPECT_FALSE(AudioCaptureLiveness::hasStalled(10.0, std::numeric_limits<double>::infinity()));

    MonitorRig rig;
    QSignalSpy stalled(rig.monitor.get(), &ReceiveAudioMonitor::captureStalledChanged);
    rig.monitor->start(rig.input(), DigitalSlotMode::ft8);
    // The buffer arrives at uptime 1002. The refresh at 1005 comes 3.0 s later and keeps running;
    // the one at 1005.2 stalls.
    rig.clock->uptime += 2.0;
    rig.backend->deliver(PCM16Bytes(1, 0)); // a 1-byte buffer still counts as audio
    rig.clock->uptime += 3.0;
    rig.monitor->refreshLevel();
    EXPECT_TRUE(rig.monitor->isRunning());
    rig.clock->uptime += 0.2;
    rig.monitor->refreshLevel();
    EXPECT_FALSE(rig.monitor->isRunning());
    EXPECT_TRUE(rig.backend->closed);
    EXPECT_TRUE(rig.monitor->captureStalled());
    EXPECT_EQ(rig.monitor->status(), stalledStatus);
    EXPECT_EQ(
        rig.monitor->liveCycleStatus(),
        "Live receive stopped after the audio stream stalled. Reconnect and restart the selected input.");
    // captureStalledChanged fires once, carrying true.
    ASSERT_EQ(stalled.count(), 1);
    EXPECT_TRUE(stalled.at(0).at(0).toBool());
    // A fresh start clears the stalled flag.
    rig.monitor->start(rig.input());
    EXPECT_FALSE(rig.monitor->captureStalled());
}

TEST(ReceiveAudioMonitor, VanishedDeviceAtTheSecondMissingCheck)
{
    MonitorRig rig;
    rig.monitor->start(rig.input(), DigitalSlotMode::ft8);
    // An empty list makes every later presence check miss the input, while buffers keep arriving
    // so no stall is seen.
    rig.listed.clear();
    auto step = [&](double seconds) {
        rig.clock->uptime += seconds;
        rig.backend->deliver(PCM16Bytes(160, 0));
        rig.monitor->refreshLevel();
    };
    step(0.2); // first missing check
    EXPECT_TRUE(rig.monitor->isRunning());
    step(0.6); // too soon for another check
    EXPECT_TRUE(rig.monitor->isRunning());
    step(0.4); // 1.0 s after the first
    EXPECT_FALSE(rig.monitor->isRunning());
    EXPECT_TRUE(rig.monitor->captureDisconnected());
    EXPECT_EQ(rig.monitor->status(),
              "Audio input stopped because the selected device disappeared. Reconnect it, "
              "then press Start again.");
    EXPECT_EQ(rig.monitor->liveCycleStatus(),
              "Live receive stopped after the selected audio input disappeared. Reconnect and restart it.");
}

// Feeds `seconds` of 8-kHz audio in 0.1-s buffers starting with the wall clock at `wallStart`.
void feed(MonitorRig& rig, double wallStart, double seconds)
{
    // Each buffer is 800 frames, 0.1 s at 8 kHz, and is ramp-numbered so samples run on unbroken
    // across buffers; 17.5 s gives 175 buffers.
    const int buffers = static_cast<int>(std::lround(seconds * 10));
    for (int k = 0; k < buffers; ++k) {
        rig.clock->wall = wallStart + (k + 1) * 0.1; // the stamp anchors once: now minus the first buffer
        rig.backend->deliver(ramp(800, k * 800));
    }
}

TEST(ReceiveAudioMonitor, CutCyclesReachTheDeliveryBufferOnceEach)
{
    MonitorRig rig;
    QSignalSpy sequence(rig.monitor.get(), &ReceiveAudioMonitor::liveCycleSequenceChanged);
    rig.monitor->start(rig.input(), DigitalSlotMode::ft8);
    // 17.5 s from 12:00:00 covers the whole 15-s FT8 slot plus following audio.
    feed(rig, utc(12, 0, 0), 17.5);
    rig.settle();
    // The 12:00:00 slot came twice; its copy with following audio replaced the first while it waited.
    EXPECT_EQ(rig.monitor->liveCycleSequence(), 2);
    EXPECT_EQ(sequence.count(), 2);
    EXPECT_TRUE(rig.monitor->livePreviewWaterfall());
    EXPECT_EQ(rig.monitor->liveCycleStatus(),
              "Captured FT8 cycle at 12:00:00 UTC from the selected Mac input.");
    LiveDigitalCycleDrain drained = rig.monitor->drainLiveCycles();
    ASSERT_EQ(drained.cycles.size(), 1u);
    EXPECT_EQ(drained.dropped, 0);
    EXPECT_EQ(drained.cycles[0].startedAt, utc(12, 0, 0));
    EXPECT_EQ(drained.cycles[0].sampleRate, 8'000u);
    EXPECT_TRUE(drained.cycles[0].followingPCM16Samples);
    // The slot holds exactly 15 s × 8000 = 120000 frames starting at frame 0, so no buffer was
    // dropped, repeated or shifted.
    EXPECT_EQ(drained.cycles[0].pcm16Samples, ramp(120'000, 0));
}

TEST(ReceiveAudioMonitor, BuffersArePlacedByHostTimeSampleTimeOrArrival)
{
    // Each kind of stamp, given consistently, puts 0.1-s buffers where they belong: the slot comes out whole.
    enum class Stamp { freshHostTime, staleHostTimeWithSampleTime, arrivalOnly };
    for (Stamp kind : {Stamp::freshHostTime, Stamp::staleHostTimeWithSampleTime, Stamp::arrivalOnly}) {
        MonitorRig rig;
        rig.monitor->start(rig.input(), DigitalSlotMode::ft8);
        const double start = utc(12, 0, 0);
        for (int k = 0; k < 151; ++k) {
            AudioBufferTimeStamp stamp;
            // A host time 0.3 s old counts as fresh; one 2 s old counts as stale.
            const double age = kind == Stamp::freshHostTime ? 0.3 : 2.0;
            // The buffer's first sample was captured `age` seconds before now (host clock),
            rig.clock->wall = start + k * 0.1 + age;
            if (kind != Stamp::arrivalOnly) {
                stamp.hostUptime = rig.clock->uptime - age;
                stamp.sampleTime = k * 800.0;
            }
            // ...or it arrives as it ends. A stale host time falls back to the sample clock, anchored on
            // the first buffer's arrival; a later jump of the wall clock changes nothing.
            if (kind != Stamp::freshHostTime)
                rig.clock->wall = start + (k + 1) * 0.1;
            if (kind == Stamp::staleHostTimeWithSampleTime && k > 0)
                rig.clock->wall += 5.0;
            rig.backend->deliver(ramp(800, k * 800), stamp);
            // Uptime advances with the audio, so each host time keeps the same age.
            rig.clock->uptime += 0.1;
        }
        rig.settle();
        const LiveDigitalCycleDrain drained = rig.monitor->drainLiveCycles();
        ASSERT_EQ(drained.cycles.size(), 1u) << static_cast<int>(kind);
        EXPECT_EQ(drained.cycles[0].startedAt, start);
        EXPECT_EQ(drained.cycles[0].pcm16Samples, ramp(120'000, 0)) << static_cast<int>(kind);
    }
}

TEST(ReceiveAudioMonitor, FifthUndrainedCyclePushesOutTheOldest)
{
    MonitorRig rig;
    rig.monitor->start(rig.input(), DigitalSlotMode::ft4);
    // FT4 slots are 7.5 s long; 37.6 s from 12:00:00 completes five slots, one more than the four
    // the delivery buffer keeps.
    feed(rig, utc(12, 0, 0), 5 * 7.5 + 0.1);
    rig.settle();
    LiveDigitalCycleDrain drained = rig.monitor->drainLiveCycles();
    ASSERT_EQ(drained.cycles.size(), 4u);
    EXPECT_EQ(drained.dropped, 1);
    // The oldest slot, 12:00:00, was pushed out, so the first one left starts a slot later.
    EXPECT_EQ(drained.cycles[0].startedAt, utc(12, 0, 7.5));
}

TEST(ReceiveAudioMonitor, CyclesInFlightFromAnEarlierRunAreDropped)
{
    MonitorRig rig;
    rig.monitor->start(rig.input(), DigitalSlotMode::ft8);
    feed(rig, utc(12, 0, 0), 15.1);
    rig.monitor->waitForCycleQueue(); // the cycle waits on the main queue
    // Stops before the queued cycle's main-thread work runs, so that work belongs to an earlier
    // run and is discarded.
    rig.monitor->stopLiveCycles();
    rig.poster->runPosted();
    EXPECT_EQ(rig.monitor->liveCycleSequence(), 0);
    EXPECT_TRUE(rig.monitor->drainLiveCycles().cycles.empty());

    rig.monitor->startLiveCycles(DigitalSlotMode::ft8);
    // Picks up the wall clock where the first feed ended, giving the second run another completed
    // FT8 slot.
    feed(rig, utc(12, 0, 15.1), 15.0);
    rig.monitor->waitForCycleQueue();
    rig.monitor->startLiveCycles(DigitalSlotMode::ft4); // restart in another mode while items wait
    EXPECT_FALSE(rig.monitor->livePreviewWaterfall());
    rig.poster->runPosted();
    // The FT8 cycle queued before the FT4 restart is also dropped, while capture carries on in the
    // new run.
    EXPECT_EQ(rig.monitor->liveCycleSequence(), 0);
    EXPECT_FALSE(rig.monitor->livePreviewWaterfall());
    EXPECT_TRUE(rig.monitor->isLiveCycleCapture());
}

} // namespace
} // namespace velmo::test
