#include "app/settings_bridge.h"

#include "common/qt_printers.h"
#include "common/settings_writer.h"
#include "support/user_defaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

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
    // Read on the window's thread: from memory, once the watch has read the file.
    EXPECT_TRUE(test::waitUntil(
        [&] { return SettingsBridge::readSettings(defaults).value(SettingsBridge::gridKey) == "EM10"; }));
}

// While another process holds the settings lock past the wait, an import is refused and stores neither key.
TEST(SettingsBridge, AnImportTheFileCannotTakeStoresNeitherKey)
{
    using SettingsBridge::callsignKey;
    using SettingsBridge::gridKey;
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("defaults.ini"));
    ASSERT_EQ(SettingsBridge::applySettings({{callsignKey, "K1ABC"}, {gridKey, "FN42"}}, defaults),
              std::nullopt);

    QProcess holder;
    QList<QByteArray> heard;
    test::startSettingsWriter(holder, defaults.filePath(), {"hold-lock"});
    ASSERT_TRUE(test::waitForWriterLine(holder, "held", heard));
    EXPECT_EQ(SettingsBridge::applySettings({{callsignKey, "W9XYZ"}, {gridKey, "EM10"}}, defaults),
              UserDefaultsError::rewriteUnderWay);
    holder.write("release\n");
    ASSERT_EQ(test::finishSettingsWriter(holder), 0);
    std::unique_ptr<UserDefaults> other = std::make_unique<UserDefaults>(defaults.filePath());
    EXPECT_EQ(SettingsBridge::readSettings(*other),
              (QMap<QString, QString>{{callsignKey, "K1ABC"}, {gridKey, "FN42"}}));
}

} // namespace
} // namespace velmo
