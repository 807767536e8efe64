/*
 * Carries the digital pages' own callsign and grid between their stored keys and the family's two
 * value keys. readSettings reads each stored string within its field limit and upper-cases it.
 * applySettings fits each value it is given to the same limit and writes every present one inside
 * a single edit of the defaults.
 */
#include "app/settings_bridge.h"

#include "support/field_limits.h"
#include "support/window_settings.h"

namespace velmo::SettingsBridge
{

QMap<QString, QString> readSettings(const UserDefaults& defaults)
{
    // Each stored string is read within its field limit; a missing one becomes an empty string
    // before upper-casing, so both keys appear in the map.
    return {
        {callsignKey, defaults.typedString(WindowSettings::digitalOwnCallKey, FieldLimits::callsign)
                          .value_or(QString())
                          .toUpper()},
        {gridKey, defaults.typedString(WindowSettings::digitalOwnGridKey, FieldLimits::grid)
                      .value_or(QString())
                      .toUpper()},
    };
}

UserDefaultsStatus applySettings(const QMap<QString, QString>& values, UserDefaults& defaults)
{
    // Stored as the fields would keep them: no more than their limits.
    return defaults.edit([&](UserDefaults::Edit& stored) {
        // constFind leaves a stored key untouched when its value is absent from the map; a present
        // value is fitted to the field limit before it is stored.
        if (const auto call = values.constFind(callsignKey); call != values.cend())
            stored.setString(WindowSettings::digitalOwnCallKey, FieldLimits::callsign.fitted(*call));
        if (const auto grid = values.constFind(gridKey); grid != values.cend())
            stored.setString(WindowSettings::digitalOwnGridKey, FieldLimits::grid.fitted(*grid));
    });
}

} // namespace velmo::SettingsBridge
