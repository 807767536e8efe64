/*
 * Exercises the window model against settings kept in a temporary ini file, so each test starts
 * from empty defaults. Several WindowModel objects built on the same UserDefaults act as separate
 * windows: selecting a radio model in one reaches the others and rewrites their preset status and
 * preset list. A model change also stops a running firmware verification and replaces the network
 * check result, while text the operator typed stays. SettingsBridge is checked as the narrow path
 * by which callsign and grid are read from and written to the same defaults.
 */
#include "app/settings_bridge.h"
#include "app/window_model.h"
#include "support/window_settings.h"

#include "common/qt_printers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmo;

namespace
{

class WindowModelTest : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    // Declared after dir so the temporary directory exists when its path is taken; members are
    // built in declaration order.
    UserDefaults defaults{dir.filePath("defaults.ini")};
};

TEST_F(WindowModelTest, FirstLaunchStartsOnTheStationPageForTheG90)
{
    WindowModel model(defaults);
    EXPECT_EQ(model.selectedRadioModel(), "G90");
    EXPECT_EQ(model.shell.page, AppPage::station);
    EXPECT_EQ(model.station.presetStatus.text, "Presets stay on this Mac and never tune the radio.");
    EXPECT_EQ(model.station.newPresetMHz, "14.074000");
}

TEST_F(WindowModelTest, ModelChangeRunsInEveryWindowOnlyWhenTheIdChanges)
{
    WindowModel first(defaults);
    WindowModel second(defaults);
    int changes = 0;
    // Only the first window is watched, so the count shows a change made through the second window
    // reaching it.
    QObject::connect(&first, &WindowModel::stateChanged, [&] { ++changes; });

    first.selectRadioModel("G90"); // the default, now merely stored: no change of model
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(first.station.presetStatus.text, "Presets stay on this Mac and never tune the radio.");

    second.selectRadioModel("X6100");
    EXPECT_EQ(changes, 1);
    for (WindowModel* model : {&first, &second})
        EXPECT_EQ(model->station.presetStatus.text,
                  "Showing local presets for X6100. Nothing will be sent to the radio.");

    first.station.presetStatus.text = "edited";
    // Reselecting the current id emits nothing and leaves an edited status alone, so the status is
    // rewritten only when the id differs.
    first.selectRadioModel("X6100");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(first.station.presetStatus.text, "edited");

    // An id outside the catalogue is kept as it is.
    first.selectRadioModel("x6100");
    // Lower case differs from the catalogue id, so this counts as a change and reaches the second
    // window unaltered rather than normalised.
    EXPECT_EQ(second.selectedRadioModel(), "x6100");
    EXPECT_EQ(second.station.presetStatus.text,
              "Showing local presets for x6100. Nothing will be sent to the radio.");
}

TEST_F(WindowModelTest, PresetsLoadForTheStartingModelAndReloadOnAModelChange)
{
    FrequencyPresetStore store(defaults);
    // add returns a variant holding the updated list on success; storing the model id before
    // construction makes X6100 the starting model.
    ASSERT_TRUE(std::holds_alternative<QList<FrequencyPreset>>(store.add("X6100", "FT8", "14.074")));
    WindowSettings::setSelectedRadioModel("X6100", defaults);
    WindowModel model(defaults);
    ASSERT_EQ(model.station.frequencyPresets.size(), 1);

    model.station.newPresetName = "typed";
    model.station.newPresetMHz = "7.074";
    model.selectRadioModel("G90");
    EXPECT_TRUE(model.station.frequencyPresets.isEmpty());
    EXPECT_EQ(model.station.presetStatus.text,
              "Showing local presets for G90. Nothing will be sent to the radio.");
    // The entry fields belong to the operator and survive the change.
    EXPECT_EQ(model.station.newPresetName, "typed");
    EXPECT_EQ(model.station.newPresetMHz, "7.074");
    // Switching back reloads exactly what the store holds for X6100.
    model.selectRadioModel("X6100");
    EXPECT_EQ(model.station.frequencyPresets, store.load("X6100"));
}

TEST_F(WindowModelTest, SettingsBridgeSharesCallsignAndGrid)
{
    // Missing keys read as empty strings; stored values come back in upper case.
    EXPECT_EQ(SettingsBridge::readSettings(defaults),
              (QMap<QString, QString>{{"station.callsign", ""}, {"station.grid", ""}}));
    defaults.setString("digitalOwnCall", "dl1abc/p");
    defaults.setString("digitalOwnGrid", "jo62qm");
    EXPECT_EQ(SettingsBridge::readSettings(defaults),
              (QMap<QString, QString>{{"station.callsign", "DL1ABC/P"}, {"station.grid", "JO62QM"}}));

    // applySettings writes the grid as given, without upper case, leaves the callsign untouched
    // and drops the unknown operator key under both spellings.
    SettingsBridge::applySettings({{"station.grid", "jn58td"}, {"station.operatorName", "Ana"}}, defaults);
    EXPECT_EQ(defaults.string("digitalOwnGrid"), "jn58td");
    EXPECT_EQ(defaults.string("digitalOwnCall"), "dl1abc/p");
    EXPECT_FALSE(defaults.contains("station.operatorName"));
    EXPECT_FALSE(defaults.contains("operatorName"));
}

} // namespace

namespace
{

TEST_F(WindowModelTest, ModelChangeStopsTheFirmwareRunAndResetsTheNetworkCheck)
{
    WindowModel model(defaults);
    model.selectRadioModel("X6100");
    model.shell.page = AppPage::firmware;
    QFile file(dir.filePath("large.zip"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 1 << 32 bytes is 4 GiB; resize sets that length without a write loop.
    ASSERT_TRUE(file.resize(1LL << 32));
    file.close();
    model.firmware.startVerification(file.fileName(), *FirmwareCatalog::entry("X6100"));
    // Kept before the change so the same handle can be checked after the state is reset.
    const auto running = model.firmware.state().firmwareVerificationCancellation;
    model.networkCheck.setAddress("192.168.1.20");

    model.selectRadioModel("G90");
    EXPECT_TRUE(running->isCancelled());
    EXPECT_FALSE(model.firmware.state().verificationRunning());
    EXPECT_TRUE(model.firmware.state().firmwareVerificationStatus.isEmpty());
    EXPECT_EQ(model.networkCheck.state().networkResult,
              "Model changed. Check this address again if needed; an SSH banner does not identify a radio.");
    // The typed address survives; only the result text is replaced.
    EXPECT_EQ(model.networkCheck.state().networkAddress, "192.168.1.20");
}

} // namespace
