#pragma once

#include "support/user_defaults.h"

#include <QMap>
#include <QString>

namespace velmo
{

// The two functions the Settings window shares station settings through: the callsign and grid of the
// digital pages, under the family's value keys.
namespace SettingsBridge
{

inline const QString callsignKey = QStringLiteral("station.callsign");
inline const QString gridKey = QStringLiteral("station.grid");

// Both keys always present; stored values upper-cased, absent ones empty.
QMap<QString, QString> readSettings(const UserDefaults& defaults = UserDefaults::standard());
// Writes the two known keys unchanged when present, in one write: both or neither reach the file. Other keys
// are ignored, missing ones left alone.
UserDefaultsStatus applySettings(const QMap<QString, QString>& values,
                                 UserDefaults& defaults = UserDefaults::standard());

} // namespace SettingsBridge

} // namespace velmo
