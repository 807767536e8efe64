// Capture through Qt Multimedia from the private PulseAudio server that the test command starts.
#include "live/capture/audio_input_catalog.h"
#include "live/capture/receive_audio_monitor.h"
#include "pulse_peer.h"

#include "common/wait_until.h"
#include <QElapsedTimer>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace velmo::test
{
namespace
{

class PulseCapture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (!PulsePeer::reachable())
            GTEST_SKIP()
                << "No PulseAudio server is reachable: run the tests through scripts/test.sh, or start "
                   "one with scripts/pulse-peer.sh start <dir> and set XDG_RUNTIME_DIR=<dir>.";
    }

    // The listed input named `name`, waiting up to 30 s for the server to show it.
    static std::optional<AudioInputDevice> input(const QString& name)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 30'000) {
            for (const AudioInputDevice& d : AudioInputCatalog::discover())
                if (d.name == name)
                    return d;
            QTest::qWait(100);
        }
        return std::nullopt;
    }

    // Runs the page's 0.2-s timer for at most `ms` or until `done`.
    static bool tickUntil(ReceiveAudioMonitor& monitor, const std::function<bool()>& done, int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < ms) {
            QTest::qWait(200);
            monitor.refreshLevel();
        }
        return done();
    }
};

TEST_F(PulseCapture, ServerInputsAreListedDefaultFirst)
{
    const std::vector<AudioInputDevice> inputs = AudioInputCatalog::discover();
    ASSERT_GE(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].name, "VirtualMic");
    EXPECT_TRUE(inputs[0].isSystemDefault);
    EXPECT_EQ(inputs[0].uid, "virtmic");
    const auto fifo =
        std::find_if(inputs.begin(), inputs.end(), [](const auto& d) { return d.name == "FifoIn"; });
    ASSERT_NE(fifo, inputs.end());
    EXPECT_FALSE(fifo->isSystemDefault);
    EXPECT_EQ(fifo->nominalSampleRate, 12'000);
}

TEST_F(PulseCapture, InjectedToneIsMeteredAtItsLevel)
{
    PipeSource source("ToneSource", 12'000);
    ASSERT_TRUE(source.loaded());
    const auto device = input("ToneSource");
    ASSERT_TRUE(device);
    ToneWriter writer(source.fifoPath(), 12'000, 1'500, 0.5, 1.0, 10.0);
    ReceiveAudioMonitor monitor;
    monitor.start(*device);
    ASSERT_TRUE(monitor.isRunning()) << monitor.status().toStdString();
    EXPECT_EQ(monitor.inputSampleRate(), 12'000u);
    // A sine of half full scale has an average power of 20 log10(0.5 / sqrt 2) = -9.0 dB.
    EXPECT_TRUE(tickUntil(
        monitor, [&] { return std::abs(monitor.levelDBFS() - -9.03) < 0.5; }, 30'000))
        << "last level " << monitor.levelDBFS() << " dBFS after " << writer.framesWritten()
        << " frames written; " << monitor.status().toStdString();
    monitor.stop();
}

TEST_F(PulseCapture, UnloadedSourceEndsCaptureAsDisappeared)
{
    auto source = std::make_unique<PipeSource>("VanishingSource", 12'000);
    ASSERT_TRUE(source->loaded());
    const auto device = input("VanishingSource");
    ASSERT_TRUE(device);
    ToneWriter writer(source->fifoPath(), 12'000, 1'000, 0.3, 1.0, 20.0);
    ReceiveAudioMonitor monitor;
    monitor.start(*device, DigitalSlotMode::ft8);
    ASSERT_TRUE(monitor.isRunning());
    // Audio flows before the source goes.
    ASSERT_TRUE(tickUntil(
        monitor, [&] { return monitor.levelDBFS() > -60; }, 30'000))
        << monitor.status().toStdString();
    source->unload();
    // Two missed presence checks at least a second apart; generous for a loaded machine.
    ASSERT_TRUE(tickUntil(
        monitor, [&] { return !monitor.isRunning(); }, 30'000))
        << monitor.status().toStdString();
    EXPECT_TRUE(monitor.captureDisconnected());
    EXPECT_FALSE(monitor.captureStalled());
    EXPECT_EQ(
        monitor.status(),
        "Audio input stopped because the selected device disappeared. Reconnect it, then press Start again.");
    EXPECT_EQ(monitor.liveCycleStatus(),
              "Live receive stopped after the selected audio input disappeared. Reconnect and restart it.");
    writer.stop();
}

TEST_F(PulseCapture, WriterPausingOverThreeSecondsIsAStall)
{
    PipeSource source("PausingSource", 12'000);
    ASSERT_TRUE(source.loaded());
    const auto device = input("PausingSource");
    ASSERT_TRUE(device);
    ReceiveAudioMonitor monitor;
    monitor.start(*device);
    ASSERT_TRUE(monitor.isRunning());
    {
        ToneWriter writer(source.fifoPath(), 12'000, 1'000, 0.3, 1.0, 0.6);
        ASSERT_TRUE(tickUntil(
            monitor, [&] { return writer.finished(); }, 30'000))
            << writer.framesWritten() << " frames written";
    }
    QElapsedTimer quiet;
    quiet.start();
    ASSERT_TRUE(tickUntil(
        monitor, [&] { return !monitor.isRunning(); }, 30'000))
        << monitor.status().toStdString();
    EXPECT_GT(quiet.elapsed(), 2'500); // not before the writer had been quiet for about 3 s
    EXPECT_TRUE(monitor.captureStalled());
    EXPECT_EQ(monitor.status(),
              "Audio input stopped because no buffers arrived for over 3 seconds. Check the USB "
              "connection, then press Start again.");
}

TEST_F(PulseCapture, SoakOverManySlotsOpensNoHoles)
{
    PipeSource source("SoakSource", 12'000);
    ASSERT_TRUE(source.loaded());
    const auto device = input("SoakSource");
    ASSERT_TRUE(device);
    ReceiveAudioMonitor monitor;
    std::vector<LiveDigitalCapturedCycle> cycles;
    QObject::connect(&monitor, &ReceiveAudioMonitor::liveCycleSequenceChanged, [&] {
        for (auto& c : monitor.drainLiveCycles().cycles)
            cycles.push_back(std::move(c));
    });
    monitor.start(*device, DigitalSlotMode::ft4);
    ASSERT_TRUE(monitor.isLiveCycleCapture());
    // 75 s of audio (ten FT4 slots) written at eight times real time.
    ToneWriter writer(source.fifoPath(), 12'000, 1'200, 0.3, 8.0, 75.0);
    ASSERT_TRUE(tickUntil(
        monitor, [&] { return writer.finished(); }, 120'000))
        << writer.framesWritten() << " frames written";
    // Every slot after the first, partial one arrives, most of them twice (the second time with the
    // following audio).
    // The page's timer stays off here: with the writer done, the stall watch would end the capture.
    ASSERT_TRUE(test::waitUntil([&] { return cycles.size() >= 16; }))
        << cycles.size() << " cycles; " << monitor.liveCycleStatus().toStdString() << " / "
        << monitor.status().toStdString();
    monitor.waitForCycleQueue();
    EXPECT_EQ(monitor.liveCycleGapFrames(), 0);
    EXPECT_TRUE(monitor.isRunning()) << monitor.status().toStdString();
    for (std::size_t k = 1; k < cycles.size(); ++k)
        EXPECT_LE(cycles[k].startedAt - cycles[k - 1].startedAt, 7.5);
    monitor.stop();
}

} // namespace
} // namespace velmo::test
