// The audio input chosen in one window is the one every other window shows, in this process and in another
// over the same settings file; each window's running capture keeps its own input.
#include "app/window_model.h"
#include "live/capture/audio_input_selection_store.h"

#include "common/wait_until.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmo;

namespace
{

TEST(AudioInputChoiceAcrossWindows, AnInputChosenElsewhereIsTheOneShown)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("defaults.ini"));
    // Another process reads and writes the same file through its own copy.
    UserDefaults otherProcess(dir.filePath("defaults.ini"));
    WindowModel first(defaults);
    WindowModel second(defaults);
    WindowModel far(otherProcess);

    first.audioCard.chooseInput("mic-b");
    EXPECT_TRUE(test::waitUntil([&] { return second.live.state().receiveAudioInputUID == "mic-b"; }));
    EXPECT_TRUE(test::waitUntil([&] { return far.live.state().receiveAudioInputUID == "mic-b"; }))
        << far.live.state().receiveAudioInputUID.toStdString();

    far.audioCard.chooseInput("mic-c");
    EXPECT_TRUE(test::waitUntil([&] { return first.live.state().receiveAudioInputUID == "mic-c"; }))
        << first.live.state().receiveAudioInputUID.toStdString();
    EXPECT_EQ(second.live.state().receiveAudioInputUID, "mic-c");

    // A choice stored for another model leaves the shown one alone.
    AudioInputSelectionStore(otherProcess).save("X6100", "mic-d");
    EXPECT_TRUE(test::waitUntil([&] { return AudioInputSelectionStore(defaults).load("X6100") == "mic-d"; }));
    EXPECT_EQ(first.live.state().receiveAudioInputUID, "mic-c");
}

} // namespace
