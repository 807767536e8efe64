#include "station/station_presets.h"

#include "cat/studio/cat_studio_state.h"
#include "support/user_defaults.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

    void save(const QString& model, const QString& name, const QString& mhz)
    {
        state.newPresetName = name;
        state.newPresetMHz = mhz;
        StationPresets::save(state, store, model);
    }
};

TEST_F(StationPresetActions, SaveAndRemoveSentences)
{
    save("G90", "FT8", "14.074");
    EXPECT_EQ(state.presetStatus, "Saved for G90. Nothing was sent to the radio.");
    EXPECT_TRUE(state.newPresetName.isEmpty());
    EXPECT_EQ(state.newPresetMHz, "14.074");
    ASSERT_EQ(state.frequencyPresets.size(), 1);

    save("G90", "", "14.074");
    EXPECT_EQ(state.presetStatus, "Enter a short name of 1–40 characters.");
    EXPECT_EQ(state.frequencyPresets.size(), 1);

    StationPresets::remove(state, store, "G90", state.frequencyPresets[0].id);
    EXPECT_EQ(state.presetStatus, "Preset removed from this Mac.");
    EXPECT_TRUE(state.frequencyPresets.isEmpty());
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
    EXPECT_EQ(state.presetStatus, "Saved preset backup to Velmo-Presets-G90.json.");
    StationPresets::exportWritten(state, "G90", "G90", "/x.json", QString("Permission denied"));
    EXPECT_EQ(state.presetStatus, "Could not save preset backup: Permission denied");
    StationPresets::exportWritten(state, "G90", "X6100", "/x.json", std::nullopt);
    EXPECT_EQ(state.presetStatus, "Could not save preset backup: Permission denied");
    EXPECT_EQ(StationPresets::exportFileName("X6100"), "Velmo-Presets-X6100.json");
}

TEST_F(StationPresetActions, ImportSentences)
{
    save("G90", "FT8", "14.074");
    save("G90", "FT4", "14.080");
    const QByteArray two = *StationPresets::prepareExport(state, store, "G90");

    UserDefaults otherDefaults(dir.filePath("other.ini"));
    FrequencyPresetStore otherStore(otherDefaults);
    StationState other;
    StationPresets::importRead(other, otherStore, "G90", "G90", two);
    EXPECT_EQ(other.presetStatus,
              "Imported 2 presets; skipped 0 already present. Nothing was sent to the radio.");
    EXPECT_EQ(other.frequencyPresets.size(), 2);

    StationPresets::remove(state, store, "G90", state.frequencyPresets[0].id);
    StationPresets::importRead(state, store, "G90", "G90", two);
    EXPECT_EQ(state.presetStatus,
              "Imported 1 preset; skipped 1 already present. Nothing was sent to the radio.");

    StationPresets::importRead(state, store, "X6100", "X6100", two);
    EXPECT_EQ(state.presetStatus,
              "The file belongs to another radio model. Select that model before importing.");
    StationPresets::importRead(state, store, "G90", "X6100", two);
    EXPECT_EQ(state.presetStatus, "Radio model changed. Select the intended model and import again.");
    StationPresets::importRead(state, store, "G90", "G90", QString("No such file"));
    EXPECT_EQ(state.presetStatus, "Could not read preset file: No such file");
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
    StationPresets::importRead(state, store, "G90", "G90", read);
    EXPECT_EQ(state.presetStatus, "Preset archive exceeds 64 KB. No data was changed.");
}

} // namespace
} // namespace velmo
