#include "app/settings_bridge.h"

#include "common/settings_writer.h"
#include "support/user_defaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

// This process set its grid, then another (the settings writer) stored a newer one: the station settings
// the Settings window shares are the stored ones.
TEST(SettingsBridge, SharesTheGridAnotherProcessStoredLast)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("defaults.ini"));
    SettingsBridge::applySettings({{SettingsBridge::gridKey, "FN42"}}, defaults);
    ASSERT_EQ(SettingsBridge::readSettings(defaults).value(SettingsBridge::gridKey), "FN42");

    ASSERT_EQ(test::runSettingsWriter(defaults.filePath(), {"station", "EM10"}), 0);
    EXPECT_EQ(SettingsBridge::readSettings(defaults).value(SettingsBridge::gridKey), "EM10");
}

} // namespace
} // namespace velmo
