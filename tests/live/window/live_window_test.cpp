// The window's live receive objects over the private PulseAudio server of the test command.
#include "app/window_model.h"
#include "common/wait_until.h"
#include "live/pulse_peer.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace velmo::test
{
namespace
{

// Each test gets a fresh temporary directory whose defaults.ini backs the UserDefaults. Every
// WindowModel built in one test therefore shares the saved choices, and nothing carries over from
// one test to the next.
class LiveWindow : public ::testing::Test
{
  protected:
    // The tests need the VirtualMic input that a reachable server provides. Without a server they
    // are skipped rather than failed.
    void SetUp() override
    {
        if (!PulsePeer::reachable())
            GTEST_SKIP()
                << "No PulseAudio server is reachable: run the tests through scripts/test.sh, or start "
                   "one with scripts/pulse-peer.sh start <dir> and set XDG_RUNTIME_DIR=<dir>.";
    }
    // Declared before defaults because members are initialised in declaration order, so the
    // directory exists before its file path is taken.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("defaults.ini")};
};

// The input choice is saved per radio model. Switching to another model stops capture and clears
// the choice, switching back restores it, and a second WindowModel on the same defaults reads it
// at construction.
TEST_F(LiveWindow, InputChoiceIsPerModelAndOutlivesTheWindow)
{
    {
        // The inner scope destroys this window before restarted is built, so the final checks can
        // only see what went through defaults.
        WindowModel window(defaults);
        window.installObjects();
        EXPECT_EQ(window.live.state().receiveAudioInputUID, "");
        // The input list is empty until refreshInputs fills it; the assertion below guards
        // front().
        window.live.refreshInputs();
        ASSERT_FALSE(window.live.state().audioInputs.empty());
        const AudioInputDevice mic = window.live.state().audioInputs.front();
        EXPECT_EQ(mic.name, "VirtualMic");
        // The audio card's picker: remember the choice for the selected model.
        window.live.state().receiveAudioInputUID = mic.uid;
        // Both the in-memory state and the store are set, as the picker does; later model switches
        // and the restarted window read the store.
        window.live.selectionStore().save(window.selectedRadioModel(), mic.uid);

        window.live.startLiveReceive();
        ASSERT_TRUE(window.receiveAudioMonitor->isRunning())
            << window.receiveAudioMonitor->status().toStdString();
        EXPECT_TRUE(window.receiveAudioMonitor->isLiveCycleCapture());

        // "G106" has no saved choice, so the UID comes back empty.
        window.selectRadioModel("G106");
        EXPECT_FALSE(window.receiveAudioMonitor->isRunning());
        EXPECT_EQ(window.live.state().receiveAudioInputUID, "");
        EXPECT_EQ(window.live.state().liveDecodeStatus, "Waiting for the next complete FT8 UTC audio cycle…");
        window.selectRadioModel("G90");
        EXPECT_EQ(window.live.state().receiveAudioInputUID, "virtmic");
    }
    // The UID is read from defaults when the model is built, before installObjects or any device
    // listing.
    WindowModel restarted(defaults);
    EXPECT_EQ(restarted.live.state().receiveAudioInputUID, "virtmic");
    restarted.installObjects();
    restarted.live.refreshInputs();
    // selectedInput matches the saved UID against the refreshed list; it is asserted before being
    // dereferenced.
    ASSERT_TRUE(restarted.live.selectedInput());
    EXPECT_EQ(restarted.live.selectedInput()->name, "VirtualMic");
    // This window never started capture, yet stopping still writes the stopped sentence.
    restarted.live.stopLiveReceive();
    EXPECT_EQ(restarted.live.state().liveDecodeStatus,
              "Live receive stopped. Earlier decoded cycles remain visible in this window.");
}

// Leaving the page ends capture, clip recording and a pending clock check, and discards any
// captured clip. The decode and check generations each advance by exactly one.
TEST_F(LiveWindow, LeavingTheDigitalPageEndsCaptureTheClipAndTheClockCheck)
{
    WindowModel window(defaults);
    window.installObjects();
    // No refreshInputs here: appearing is what fills the input list, as the next assertion
    // requires.
    window.audioCard.pageAppeared();
    ASSERT_FALSE(window.live.state().audioInputs.empty());
    window.audioCard.chooseInput(window.live.state().audioInputs.front().uid);
    // Polls until defaults hold the choice, so the test does not depend on when chooseInput writes
    // it.
    EXPECT_TRUE(test::waitUntil([&] {
        return defaults.string(AudioInputSelectionStore::key(window.selectedRadioModel())) ==
               QString("virtmic");
    }));
    window.live.startLiveReceive();
    ASSERT_TRUE(window.receiveAudioMonitor->isRunning())
        << window.receiveAudioMonitor->status().toStdString();
    window.audioCard.recordClip();
    ASSERT_TRUE(window.receiveAudioMonitor->clipRecorder().isRecording());
    // A progress sentence set by hand, so the test can check that leaving the page clears it.
    window.live.state().clipSaveStatus = {QStringLiteral("Saving local WAV clip…"), SentenceKind::progress};
    // A check to a loopback port nobody serves: it stays in flight until it times out.
    window.clockCheck.setTimeServerIPv4(QStringLiteral("127.0.0.1"));
    window.clockCheck.checkMacClock();
    ASSERT_TRUE(window.clockCheck.state.clockCheckInProgress);
    // Generations taken before leaving, so the single increment can be checked.
    const std::int64_t decodeGeneration = window.live.state().liveDecodeGeneration;
    const std::int64_t checkGeneration = window.clockCheck.state.clockCheckGeneration;

    window.audioCard.pageLeft();
    EXPECT_FALSE(window.receiveAudioMonitor->isRunning());
    EXPECT_FALSE(window.receiveAudioMonitor->clipRecorder().isRecording());
    EXPECT_FALSE(window.receiveAudioMonitor->clipRecorder().capturedClip());
    EXPECT_TRUE(window.live.state().clipSaveStatus.text.isEmpty());
    EXPECT_EQ(window.live.state().liveDecodeGeneration, decodeGeneration + 1);
    EXPECT_FALSE(window.clockCheck.state.clockCheckInProgress);
    EXPECT_EQ(window.clockCheck.state.clockCheckGeneration, checkGeneration + 1);
    EXPECT_EQ(window.clockCheck.state.clockCheckStatus, "Clock check stopped because this page was closed.");
    // Capture stopped: the line no longer waits for a cycle.
    EXPECT_EQ(window.live.state().liveDecodeStatus, "Live digital receive is stopped.");
}

} // namespace
} // namespace velmo::test
