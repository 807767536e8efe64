#pragma once

#include "support/user_defaults.h"

#include <QString>

namespace velmo
{

// The window's settings: values kept in the user defaults and shared by every window of the process.
namespace WindowSettings
{

inline const QString selectedRadioModelKey = QStringLiteral("selectedRadioModel");
inline const QString defaultRadioModel = QStringLiteral("G90");
inline const QString digitalOwnCallKey = QStringLiteral("digitalOwnCall");
inline const QString digitalOwnGridKey = QStringLiteral("digitalOwnGrid");

// The selected model id, "G90" when none is stored. Kept as stored: an id outside the catalogue stays.
QString selectedRadioModel(const UserDefaults& defaults = UserDefaults::standard());
void setSelectedRadioModel(const QString& modelID, UserDefaults& defaults = UserDefaults::standard());

} // namespace WindowSettings

} // namespace velmo
