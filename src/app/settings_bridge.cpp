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

UserDefaultsStatus applySettings(const QMap<QString, QString>& values, UserDefaults& defaults)
{
    return defaults.edit([&](UserDefaults::Edit& stored) {
        if (const auto call = values.constFind(callsignKey); call != values.cend())
            stored.setString(WindowSettings::digitalOwnCallKey, *call);
        if (const auto grid = values.constFind(gridKey); grid != values.cend())
            stored.setString(WindowSettings::digitalOwnGridKey, *grid);
    });
}

} // namespace velmo::SettingsBridge
