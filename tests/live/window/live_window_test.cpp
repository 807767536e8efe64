// The window's live receive objects over the private PulseAudio server of the test command.
#include "app/window_model.h"
#include "live/pulse_peer.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace velmo::test
{
namespace
{

class LiveWindow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (!PulsePeer::reachable())
            GTEST_SKIP() << "No PulseAudio server is reachable: run the tests through scripts/test.sh, or start "
                            "one with scripts/pulse-peer.sh start <dir> and set XDG_RUNTIME_DIR=<dir>.";
    }
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("defaults.ini")};
};

TEST_F(LiveWindow, InputChoiceIsPerModelAndOutlivesTheWindow)
{
    {
        WindowModel window(defaults);
        window.installObjects();
        EXPECT_EQ(window.live.state().receiveAudioInputUID, "");
        window.live.refreshInputs();
        ASSERT_FALSE(window.live.state().audioInputs.empty());
        const AudioInputDevice mic = window.live.state().audioInputs.front();
        EXPECT_EQ(mic.name, "VirtualMic");
        // The audio card's picker: remember the choice for the selected model.
        window.live.state().receiveAudioInputUID = mic.uid;
        window.live.selectionStore().save(window.selectedRadioModel(), mic.uid);

        window.live.startLiveReceive();
        ASSERT_TRUE(window.receiveAudioMonitor->isRunning()) << window.receiveAudioMonitor->status().toStdString();
        EXPECT_TRUE(window.receiveAudioMonitor->isLiveCycleCapture());

        window.selectRadioModel("G106");
        EXPECT_FALSE(window.receiveAudioMonitor->isRunning());
        EXPECT_EQ(window.live.state().receiveAudioInputUID, "");
        EXPECT_EQ(window.live.state().liveDecodeStatus, "Waiting for the next complete FT8 UTC audio cycle…");
        window.selectRadioModel("G90");
        EXPECT_EQ(window.live.state().receiveAudioInputUID, "virtmic");
    }
    WindowModel restarted(defaults);
    EXPECT_EQ(restarted.live.state().receiveAudioInputUID, "virtmic");
    restarted.installObjects();
    restarted.live.refreshInputs();
    ASSERT_TRUE(restarted.live.selectedInput());
    EXPECT_EQ(restarted.live.selectedInput()->name, "VirtualMic");
    restarted.live.stopLiveReceive();
    EXPECT_EQ(restarted.live.state().liveDecodeStatus,
              "Live receive stopped. Earlier decoded cycles remain visible in this window.");
}

} // namespace
} // namespace velmo::test
