#pragma once

#include <QString>

namespace velmo
{

// Window-local fields of the Station page's preset panel. The preset list and its store join here
// with the preset store.
struct StationState {
    // Name field of the preset entry.
    QString newPresetName;
    // Frequency field (MHz text) of the preset entry.
    QString newPresetMHz = QStringLiteral("14.074000");
    // Status sentence of the preset panel; the window passes it through AppLocalization when it is built.
    QString presetStatus = QStringLiteral("Presets stay on this Mac and never tune the radio.");
};

} // namespace velmo
