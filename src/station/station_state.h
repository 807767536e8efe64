#pragma once

#include "station/frequency_preset.h"
#include "support/line_sentences.h"

#include <QList>
#include <QString>

namespace velmo
{

// Window-local fields of the Station page's preset panel.
struct StationState {
    // The presets of the selected model, as last loaded or returned by a preset action.
    QList<FrequencyPreset> frequencyPresets;
    // Name field of the preset entry.
    QString newPresetName;
    // Frequency field (MHz text) of the preset entry.
    QString newPresetMHz = QStringLiteral("14.074000");
    // Status sentence of the preset panel, with how long it stays true (support/line_sentences.h): the
    // opening one stands until an outcome comes, and a press told the export or import is still under way is
    // answered only while it is. The window passes it through AppLocalization when it is built.
    Sentence presetStatus{QStringLiteral("Presets stay on this Mac and never tune the radio."),
                          SentenceKind::standing};
    // How many sentences the preset actions have set (the same one again counts anew).
    quint64 presetOutcomes = 0;
    // Presses of Save, Export and Import so far, and the press the last sentence answers (0: none of them,
    // as for a removal): each press's outcome is said by the control of that press, never another's.
    quint64 presetPresses = 0;
    quint64 presetOutcomePress = 0;
    // The last sentence answered its press at once (an export pressed again while under way), ahead of
    // earlier presses still waiting for theirs.
    bool presetOutcomeAtOnce = false;
};

} // namespace velmo
