#include "station/station_presets.h"

#include "cat/studio/cat_studio_state.h"
#include "common/fake_file_panels.h"
#include "common/wait_until.h"
#include "station/station_preset_controller.h"
#include "support/full_file_system.h"
#include "support/isolated_text.h"
#include "support/settings_file_lock.h"
#include "support/settings_file_reading.h"
#include "support/user_defaults.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#include <chrono>
#include <utility>

namespace velmo
{
namespace
{

class StationPresetActions : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("defaults.ini")};
    FrequencyPresetStore store{defaults};
    StationState state;
    QString model = QStringLiteral("G90");
    StationPresetController actions{state, store, [this] { return model; }};

    // Waits for the write to end, as the window does.
    void settle()
    {
        ASSERT_TRUE(test::waitUntil([&] { return !actions.saving(); }));
    }
    void save(const QString& saveModel, const QString& name, const QString& mhz)
    {
        state.newPresetName = name;
        state.newPresetMHz = mhz;
        actions.save(saveModel);
        settle();
    }
    void remove(const QUuid& id)
    {
        actions.remove(model, id);
        settle();
    }
    // Import presets… of `bytes`, put in a file the panel answers with; waits for its sentence.
    void importFile(StationPresetController& into, const QString& startModel, const QByteArray& bytes)
    {
        const QString path = dir.filePath("import.json");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        importPath(into, startModel, path);
    }
    void importPath(StationPresetController& into, const QString& startModel, const QString& path)
    {
        panels->answers.push_back(path);
        into.importPresets(startModel);
        ASSERT_TRUE(test::waitUntil([&] { return !into.importing(); }));
    }
    std::shared_ptr<fakes::FakeFilePanels> panels = fakes::FakeFilePanels::install();
};

// The write runs on the settings queue: the press returns at once, even while another holder keeps the
// settings lock, and its sentence comes when the write ended. A second press meanwhile is queued behind the
// first, never dropped: both are stored, in the order pressed.
TEST_F(StationPresetActions, SaveReturnsAtOnceAndTheSentenceFollowsTheWrite)
{
    std::optional<SettingsFileLock> otherWriter;
    otherWriter.emplace(defaults.filePath(), std::chrono::steady_clock::now() + std::chrono::seconds(1));
    ASSERT_TRUE(otherWriter->held());
    const QString before = state.presetStatus.text;
    int changes = 0;
    QObject::connect(&actions, &StationPresetController::changed, [&] { ++changes; });

    state.newPresetName = QStringLiteral("FT8");
    state.newPresetMHz = QStringLiteral("14.074");
    actions.save(model, 1);
    EXPECT_TRUE(actions.saving());
    EXPECT_EQ(state.presetStatus.text, before);
    EXPECT_EQ(state.newPresetName, "FT8");
    // Typed while the write runs: the next name, kept until its own save ends.
    state.newPresetName = QStringLiteral("FT4");
    actions.save(model, 2);
    otherWriter.reset();

    std::vector<std::pair<quint64, QString>> told;
    QObject::connect(&actions, &StationPresetController::changed, [&] {
        if (!told.empty() && told.back().first == state.presetOutcomePress)
            return;
        if (state.presetOutcomePress != 0)
            told.emplace_back(state.presetOutcomePress, state.presetStatus.text);
    });
    settle();
    const QString saved = "Saved for G90. Nothing was sent to the radio.";
    EXPECT_EQ(told, (std::vector<std::pair<quint64, QString>>{{1, saved}, {2, saved}}));
    EXPECT_TRUE(state.newPresetName.isEmpty());
    ASSERT_EQ(state.frequencyPresets.size(), 2);
    EXPECT_EQ(state.frequencyPresets[0].name, "FT8");
    EXPECT_EQ(state.frequencyPresets[1].name, "FT4");
    EXPECT_EQ(store.load(model), state.frequencyPresets);
    EXPECT_EQ(changes, 4); // two started, two ended
}

TEST_F(StationPresetActions, SaveAndRemoveSentences)
{
    save("G90", "FT8", "14.074");
    EXPECT_EQ(state.presetStatus.text, "Saved for G90. Nothing was sent to the radio.");
    EXPECT_TRUE(state.newPresetName.isEmpty());
    EXPECT_EQ(state.newPresetMHz, "14.074");
    ASSERT_EQ(state.frequencyPresets.size(), 1);

    save("G90", "", "14.074");
    EXPECT_EQ(state.presetStatus.text, "Enter a short name of 1–40 characters.");
    EXPECT_EQ(state.frequencyPresets.size(), 1);

    remove(state.frequencyPresets[0].id);
    EXPECT_EQ(state.presetStatus.text, "Preset removed from this Mac.");
    EXPECT_TRUE(state.frequencyPresets.isEmpty());
}

// A write that ends after the model changed leaves the new model's list and sentence alone.
TEST_F(StationPresetActions, AWriteEndingAfterAModelChangeTouchesNothingShown)
{
    state.newPresetName = QStringLiteral("FT8");
    actions.save(model);
    model = QStringLiteral("X6100");
    state.presetStatus.text = QStringLiteral("Showing local presets for X6100.");
    settle();
    EXPECT_EQ(state.presetStatus.text, "Showing local presets for X6100.");
    EXPECT_TRUE(state.frequencyPresets.isEmpty());
    EXPECT_EQ(store.load("G90").size(), 1);
}

TEST_F(StationPresetActions, OpenInCATStudioFillsFrequencyAndResult)
{
    CATStudioState studio;
    StationPresets::openInCATStudio(FrequencyPreset{QUuid::createUuid(), "FT8", 14'074'000}, studio);
    EXPECT_EQ(studio.frequencyProposalMHz, "14.074000");
    EXPECT_EQ(studio.frequencyProposalResult,
              "Preset loaded. Select Preview to format a frame; nothing will be sent.");
}

TEST_F(StationPresetActions, ExportStatusOnlyWhileTheModelIsUnchanged)
{
    StationPresets::exportWritten(state, "G90", "G90", "/tmp/x/Velmo-Presets-G90.json", std::nullopt);
    EXPECT_EQ(state.presetStatus.text,
              "Saved preset backup to " + isolatedText(u"Velmo-Presets-G90.json") + ".");
    StationPresets::exportWritten(state, "G90", "G90", "/x.json", QString("Permission denied"));
    EXPECT_EQ(state.presetStatus.text, "Could not save preset backup: Permission denied");
    StationPresets::exportWritten(state, "G90", "X6100", "/x.json", std::nullopt);
    EXPECT_EQ(state.presetStatus.text, "Could not save preset backup: Permission denied");
    EXPECT_EQ(StationPresets::exportFileName("X6100"), "Velmo-Presets-X6100.json");
}

// An export into a folder with no room left is refused in the program's words, not the system's, and the
// earlier archive stays as it was.
TEST_F(StationPresetActions, AnExportOntoAFullDiskSaysTheDiskIsFull)
{
    save("G90", "FT8", "14.074");
    test::FullFileSystem disk;
    ASSERT_TRUE(disk.put("Velmo-Presets-G90.json", "earlier archive"));
    disk.fill();
    panels->answers.push_back(disk.path("Velmo-Presets-G90.json"));
    actions.exportPresets("G90", 7);
    ASSERT_TRUE(test::waitUntil([&] { return !actions.exporting(); }));
    disk.release();
    EXPECT_EQ(state.presetStatus.text, "Could not save preset backup: " + disk.cause());
    EXPECT_EQ(state.presetOutcomePress, 7u);
    if (disk.noRoomLeft()) {
        EXPECT_EQ(state.presetStatus.text, "Could not save preset backup: the disk is full.");
    }
    QFile file(disk.path("Velmo-Presets-G90.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "earlier archive");
}

TEST_F(StationPresetActions, ImportSentences)
{
    save("G90", "FT8", "14.074");
    save("G90", "FT4", "14.080");
    const QByteArray two = std::get<QByteArray>(store.exportArchive("G90"));

    UserDefaults otherDefaults(dir.filePath("other.ini"));
    FrequencyPresetStore otherStore(otherDefaults);
    StationState other;
    StationPresetController otherActions(other, otherStore, [] { return QStringLiteral("G90"); });
    importFile(otherActions, "G90", two);
    EXPECT_EQ(other.presetStatus.text,
              "Imported 2 presets; skipped 0 already present. Nothing was sent to the radio.");
    EXPECT_EQ(other.frequencyPresets.size(), 2);

    remove(state.frequencyPresets[0].id);
    importFile(actions, "G90", two);
    EXPECT_EQ(state.presetStatus.text,
              "Imported 1 preset; skipped 1 already present. Nothing was sent to the radio.");

    model = QStringLiteral("X6100");
    importFile(actions, "X6100", two);
    EXPECT_EQ(state.presetStatus.text,
              "The file belongs to another radio model. Select that model before importing.");
    // The model changed while the panel asked: nothing is read or imported.
    importFile(actions, "G90", two);
    EXPECT_EQ(state.presetStatus.text, "Radio model changed. Select the intended model and import again.");
    model = QStringLiteral("G90");
    importPath(actions, "G90", dir.filePath("missing.json"));
    EXPECT_EQ(state.presetStatus.text, "Could not read preset file: " + qt_error_string(ENOENT));
    EXPECT_EQ(store.load("X6100").size(), 0);
}

TEST_F(StationPresetActions, OversizeFileIsRefusedBeforeItIsRead)
{
    const QString path = dir.filePath("big.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(200'000, ' '));
    file.close();
    const auto read = StationPresets::readArchiveFile(path);
    EXPECT_EQ(read, StationPresets::PresetFileRead(FrequencyPresetArchiveError::tooLarge));
    importPath(actions, "G90", path);
    EXPECT_EQ(state.presetStatus.text, "Preset archive exceeds 64 KB. No data was changed.");
}

// A preset name inside a refusal is set apart: an unclosed right-to-left override in it ends with the name,
// so the rest of the sentence reads as written.
TEST_F(StationPresetActions, ANameInsideARefusalCannotTurnTheRestOfIt)
{
    const QString name = QStringLiteral("CQ \u202Eevil");
    const QUuid id = QUuid::createUuid();
    const QJsonObject preset{{"id", id.toString(QUuid::WithoutBraces)}, {"name", name}, {"hertz", 14074000}};
    const QJsonObject archive{
        {"schemaVersion", 1}, {"model", "G90"}, {"presets", QJsonArray{preset, preset}}};
    importFile(actions, "G90", QJsonDocument(archive).toJson());
    const QString expected = "The file contains an invalid preset or repeated ID: preset 2 of the file (“" +
                             isolatedText(name) +
                             "” at 14.074000 MHz) has the ID of preset 1. Nothing was imported.";
    EXPECT_EQ(state.presetStatus.text, expected);
    EXPECT_TRUE(store.load("G90").isEmpty());
}

// The same in the names a screen reader hears for a preset's row and its buttons, which a braille display
// shows as written.
TEST(StationPresetNames, ANameCannotTurnTheRestOfARowsSpokenNames)
{
    const FrequencyPreset preset{QUuid::createUuid(), QStringLiteral("CQ \u202Eevil"), 14074000};
    const QString named = isolatedText(preset.name) + " at 14.074000 MHz";
    EXPECT_EQ(StationPresets::spokenRow(preset), "Preset " + named);
    EXPECT_EQ(StationPresets::spokenOpen(preset), "Open preset " + named + " in CAT Studio");
    EXPECT_EQ(StationPresets::spokenRemove(preset), "Remove preset " + named);
}

// Save preset over a settings file another program created empty just now, or left cut short: refused with
// that cause (what was typed stays), and saved once the file has stood so past its bound.
TEST(StationPresetsOverASettlingFile, SaveIsRefusedWithTheSettlingCauseAndSavesPastTheBound)
{
    const std::pair<const char*, QByteArray> files[] = {
        {"created empty", QByteArray()},
        {"cut short", QByteArray("[General]\nownCall=K1ABC")},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        // Long enough that the first save is refused before it, on a loaded machine too.
        setAbandonedRewriteBoundForTesting(std::chrono::seconds(8));
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.ini");
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(bytes), bytes.size());
        }
        UserDefaults defaults(path);
        ASSERT_FALSE(defaults.readingSettled());
        const FrequencyPresetStore store(defaults);
        StationState state;
        StationPresetController actions(state, store, [] { return QStringLiteral("G90"); });
        const auto save = [&] {
            state.newPresetName = "JA";
            state.newPresetMHz = "7.074";
            actions.save("G90");
            ASSERT_TRUE(test::waitUntil([&] { return !actions.saving(); }));
        };

        ASSERT_NO_FATAL_FAILURE(save());
        EXPECT_EQ(state.presetStatus.text, message(FrequencyPresetError::notSavedFileChanging));
        EXPECT_TRUE(
            state.presetStatus.text.contains("being changed by another program, or was emptied or cut"));
        EXPECT_FALSE(state.presetStatus.text.contains("cannot be written"));
        EXPECT_EQ(state.newPresetName, "JA");
        EXPECT_EQ(QFile(path).size(), bytes.size());

        ASSERT_TRUE(test::waitUntil([&] { return defaults.readingSettled(); }));
        ASSERT_NO_FATAL_FAILURE(save());
        EXPECT_EQ(state.presetStatus.text, "Saved for G90. Nothing was sent to the radio.");
        EXPECT_EQ(store.load("G90").size(), 1);
        setAbandonedRewriteBoundForTesting(std::chrono::milliseconds(0));
    }
}

} // namespace
} // namespace velmo
