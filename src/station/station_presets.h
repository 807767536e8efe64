#pragma once

#include "station/frequency_preset_store.h"
#include "station/station_state.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

namespace velmo
{

struct CATStudioState;

// The Station page's preset actions on the window state; each leaves one sentence in presetStatus. The
// writes themselves run on the settings queue (StationPresetController); these take what they gave.
namespace StationPresets
{

using ListOutcome = std::variant<QList<FrequencyPreset>, FrequencyPresetError>;
using ImportOutcome = std::variant<FrequencyPresetImportResult, FrequencyPresetArchiveError>;

// Save preset ended: `name` is the name it stored, cleared from the field unless typed over meanwhile.
void saved(StationState& state, const QString& model, const QString& name, const ListOutcome& outcome);
void removed(StationState& state, const ListOutcome& outcome);

// A preset as a screen reader names it, by its name and the frequency its row shows: "FT8 calling at
// 14.074000 MHz". The row and its controls say what they do to it.
QString spokenPreset(const FrequencyPreset& preset);
QString spokenRow(const FrequencyPreset& preset);    // "Preset FT8 calling at …"
QString spokenOpen(const FrequencyPreset& preset);   // "Open preset FT8 calling at … in CAT Studio"
QString spokenRemove(const FrequencyPreset& preset); // "Remove preset FT8 calling at …"

// Fills CAT Studio's frequency field and result line for an offline frame preview.
void openInCATStudio(const FrequencyPreset& preset, CATStudioState& studio);

// The archive bytes to save, or (after setting the status) nothing when they cannot be prepared.
std::optional<QByteArray> prepareExport(StationState& state, const FrequencyPresetStore& store,
                                        const QString& model);
QString exportFileName(const QString& model);
// Writes the archive where the operator chose, whole or not at all; the write failure's text, if any.
std::optional<QString> writeExport(const QString& path, const QByteArray& bytes);
// After the save panel's write: `error` is the write failure, if any. Applied only while the model
// is still the one the export started with.
void exportWritten(StationState& state, const QString& startModel, const QString& currentModel,
                   const QString& path, const std::optional<QString>& error);

// What reading the chosen file gave: at most maximumArchiveBytes + 1 bytes, the read error's text, or
// tooLarge for a file over the limit, which is refused before it is read.
using PresetFileRead = std::variant<QByteArray, QString, FrequencyPresetArchiveError>;
PresetFileRead readArchiveFile(const QString& path);
// The archive to import, or (after setting the status) nothing when the read failed or the model changed.
std::optional<QByteArray> checkImport(StationState& state, const QString& startModel,
                                      const QString& currentModel, const PresetFileRead& read);
void imported(StationState& state, const ImportOutcome& outcome);

} // namespace StationPresets

} // namespace velmo
