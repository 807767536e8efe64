/*
 * These tests cover the live audio input pieces. The catalog turns raw device readings into a
 * sorted list of inputs, and the presence watchdog declares an input gone only after repeated
 * missed checks spaced in time. The selection store keeps one chosen input per radio model in the
 * settings file and picks up a choice written by another process without overwriting it with its
 * own stale copy.
 */
#include "live/capture/audio_input_catalog.h"
#include "live/capture/audio_input_presence_watchdog.h"
#include "live/capture/audio_input_selection_store.h"

#include "common/settings_writer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

namespace velmo::test
{
namespace
{

// A named input reading with a nominal rate of 48000 Hz. Pass false to make it a non-input.
AudioInputReading reading(const char* uid, const char* name, bool input = true)
{
    return AudioInputReading{uid, input, QString::fromUtf8(name), 48'000};
}

std::vector<QString> names(const std::vector<AudioInputDevice>& inputs)
{
    std::vector<QString> out;
    for (const auto& d : inputs)
        out.push_back(d.name);
    return out;
}

TEST(AudioInputCatalog, ListsInputsDefaultFirstInFinderOrder)
{
    // The speaker (not an input) and the reading with an empty uid are expected to be left out.
    std::vector<AudioInputReading> readings{
        reading("a", "In 10"), reading("b", "zulu default"), reading("c", "Speaker", false),
        reading("", "No uid"), reading("d", "in 2"),         reading("e", "Same"),
        reading("f", "Same"),
    };
    AudioInputReading unnamed{"g", true, std::nullopt, 0};
    readings.push_back(unnamed);
    const auto inputs = AudioInputCatalog::inputsFromReadings(readings, QByteArray("b"));
    // An input without a name is listed under a fallback built from its device ID.
    const QString fallback = QStringLiteral("Audio input %1").arg(AudioInputCatalog::deviceID("g"));
    // The system default comes first. The rest sort as the expected list shows, ignoring case and
    // comparing numbers by value, so "in 2" precedes "In 10".
    EXPECT_EQ(names(inputs),
              (std::vector<QString>{"zulu default", fallback, "in 2", "In 10", "Same", "Same"}));
    EXPECT_TRUE(inputs[0].isSystemDefault);
    EXPECT_FALSE(inputs[2].isSystemDefault);
    EXPECT_EQ(inputs[4].uid, "e"); // equal names keep the system's order
    EXPECT_EQ(inputs[5].uid, "f");
    // The nameless input keeps its unknown rate of 0.
    EXPECT_EQ(inputs[1].nominalSampleRate, 0);
    EXPECT_EQ(inputs[2].nominalSampleRate, 48'000);
}

TEST(AudioInputCatalog, NoDefaultWhenTheDefaultIsUnknown)
{
    const auto inputs =
        AudioInputCatalog::inputsFromReadings({reading("a", "B"), reading("b", "A")}, std::nullopt);
    EXPECT_EQ(names(inputs), (std::vector<QString>{"A", "B"}));
    EXPECT_FALSE(inputs[0].isSystemDefault || inputs[1].isSystemDefault);
}

TEST(AudioInputPresenceWatchdog, GoneOnlyAfterTwoMissedChecksASecondApart)
{
    AudioInputPresenceWatchdog dog;
    int tests = 0;
    auto missing = [&] {
        ++tests;
        return false;
    };
    auto present = [&] {
        ++tests;
        return true;
    };
    // The first missed check runs the test but does not yet report the input gone.
    EXPECT_FALSE(dog.poll(0, missing));
    EXPECT_EQ(tests, 1);
    EXPECT_FALSE(dog.poll(0.5, missing)); // too soon: not run
    EXPECT_EQ(tests, 1);
    // A second miss at least a second after the first reports it gone, and later misses keep
    // reporting it.
    EXPECT_TRUE(dog.poll(1.0, missing));
    EXPECT_TRUE(dog.poll(2.0, missing));

    AudioInputPresenceWatchdog flaky;
    EXPECT_FALSE(flaky.poll(0, missing));
    EXPECT_FALSE(flaky.poll(1, present));
    // A present check in between resets the count, so the following miss is again only the first.
    EXPECT_FALSE(flaky.poll(2, missing));

    // Negative, infinite and NaN times must return false and leave the watchdog's state exactly as
    // it was.
    const AudioInputPresenceWatchdog before = flaky;
    for (double bad :
         {-1.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(flaky.poll(bad, missing));
    EXPECT_EQ(flaky, before);
}

TEST(AudioInputSelectionStore, OneKeyPerModel)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("defaults.ini"));
    AudioInputSelectionStore store(defaults);
    // A model with no saved choice loads as an empty string.
    EXPECT_EQ(store.load("G90"), "");
    store.save("G106", "virtmic");
    // Each model is stored under its own "receiveAudioInputUID." key.
    EXPECT_EQ(defaults.string("receiveAudioInputUID.G106"), "virtmic");
    EXPECT_EQ(store.load("G90"), "");
    // Saving an empty choice removes the key instead of storing an empty value.
    store.save("G106", "");
    EXPECT_FALSE(defaults.contains("receiveAudioInputUID.G106"));
    EXPECT_EQ(store.load("G106"), "");
}

// Another process (the settings writer) chooses the G90's input after this one saved its own choice.
TEST(AudioInputSelectionStore, AChoiceAnotherProcessSavedIsReadAndKept)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("defaults.ini"));
    AudioInputSelectionStore store(defaults);
    store.save("G90", "virtmic");
    // A separate settings-writer process sets the G90's input in the same file, and it must exit
    // with status 0.
    ASSERT_EQ(runSettingsWriter(defaults.filePath(), {"audio", "G90", "fifoin"}), 0);
    // This thread is the window's: it reads from memory, which the watch brings up to the file.
    EXPECT_TRUE(waitUntil([&] { return store.load("G90") == "fifoin"; }));
    // Saving another model must not write back the G90's old "virtmic" choice over the file's
    // newer one.
    store.save("X6100", "virtmic");
    EXPECT_EQ(UserDefaults(defaults.filePath()).string(AudioInputSelectionStore::key("G90")), "fifoin");
}

} // namespace
} // namespace velmo::test
