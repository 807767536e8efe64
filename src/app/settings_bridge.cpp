#include "app/settings_bridge.h"

#include "support/window_settings.h"

namespace velmo::SettingsBridge
{

QMap<QString, QString> readSettings(const UserDefaults& defaults)
{
    return {
        {callsignKey, defaults.string(WindowSettings::digitalOwnCallKey).value_or(QString()).toUpper()},
        {gridKey, defaults.string(WindowSettings::digitalOwnGridKey).value_or(QString()).toUpper()},
    };
}

void applySettings(const QMap<QString, QString>& values, UserDefaults& defaults)
{
    if (const auto call = values.constFind(callsignKey); call != values.cend())
        defaults.setString(WindowSettings::digitalOwnCallKey, *call);
    if (const auto grid = values.constFind(gridKey); grid != values.cend())
        defaults.setString(WindowSettings::digitalOwnGridKey, *grid);
}

} // namespace velmo::SettingsBridge
