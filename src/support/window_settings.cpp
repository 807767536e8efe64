/*
 * Reads and stores the selected radio model id in UserDefaults, falling back to the default model
 * when none reads.
 */
#include "support/window_settings.h"

namespace velmo::WindowSettings
{

QString selectedRadioModel(const UserDefaults& defaults)
{
    return defaults.string(selectedRadioModelKey).value_or(defaultRadioModel);
}

void setSelectedRadioModel(const QString& modelID, UserDefaults& defaults)
{
    defaults.setString(selectedRadioModelKey, modelID);
}

} // namespace velmo::WindowSettings
