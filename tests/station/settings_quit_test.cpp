// What was pressed or chosen before a quit is on disk when the process ends: the end waits for the file
// write queues (endProcess), which hold every settings write, with no request kept outside them.
#include "cat/window/cat_connection_settings_controller.h"
#include "common/held_settings_queue.h"
#include "station/station_preset_controller.h"
#include "support/file_write_queues.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace velmo
{
namespace
{

TEST(SettingsQuitTest, APresetSaveAndTwoConnectionChoicesBeforeAQuitAreAllOnDisk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.ini");
    UserDefaults defaults(path);
    const FrequencyPresetStore presets(defaults);
    StationState station;
    CATWindowState cat;
    cat.selectedRadioModel = QStringLiteral("G90");
    auto presetActions =
        std::make_unique<StationPresetController>(station, presets, [] { return QStringLiteral("G90"); });
    auto connection =
        std::make_unique<CATConnectionSettingsController>(cat, RadioConnectionSettingsStore(defaults));
    connection->loadSelectedModel();
    {
        // The preset's write is under way while the two choices are made, and still when the windows close.
        test::HeldSettingsQueue held;
        station.newPresetName = QStringLiteral("FT8 calling");
        station.newPresetMHz = QStringLiteral("14.074");
        presetActions->save(QStringLiteral("G90"), 1);
        connection->setBaudRate(38400);
        connection->setResponseTimeout(5);
        EXPECT_EQ(cat.shownConnectionSettings().responseTimeoutSeconds, 5);
        presetActions.reset();
        connection.reset();
    }
    // The process end's wait.
    waitForFileWrites();

    // Read afresh, as the next start would.
    UserDefaults reread(path);
    const QList<FrequencyPreset> stored = FrequencyPresetStore(reread).load(QStringLiteral("G90"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].name, "FT8 calling");
    const RadioConnectionSettings settings = RadioConnectionSettingsStore(reread).load(QStringLiteral("G90"));
    EXPECT_EQ(settings.baudRate, 38400);
    EXPECT_EQ(settings.responseTimeoutSeconds, 5);
}

} // namespace
} // namespace velmo
