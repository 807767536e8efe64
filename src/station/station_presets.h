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

// Export's read, on the settings queue once every write pressed before it is done: the archive of the
// model's presets as stored then, or why it cannot be made.
using ArchiveOutcome = std::variant<QByteArray, FrequencyPresetArchiveError>;
// The archive bytes to save, or (after setting the status) nothing when they could not be prepared.
std::optional<QByteArray> preparedExport(StationState& state, const ArchiveOutcome& outcome);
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

// An import as it ran on the settings queue, in turn with the other preset writes: the file's read and,
// when it was read and the model was still the one Import was pressed for, the merge's outcome.
struct ImportFileOutcome {
    PresetFileRead read;
    bool modelChanged = false; // before the file was read: nothing was imported
    std::optional<ImportOutcome> merged;
};
// Reads the file at `path` and merges it into `model`'s presets unless `modelChanged`. Off the window's
// thread.
ImportFileOutcome importFile(const FrequencyPresetStore& store, const QString& path, const QString& model,
                             bool modelChanged);
// The import's sentence; the read's failure and the merge's outcome only while `currentModel` is still
// `startModel`.
void importedFile(StationState& state, const QString& startModel, const QString& currentModel,
                  const ImportFileOutcome& outcome);
void imported(StationState& state, const ImportOutcome& outcome);

} // namespace StationPresets

} // namespace velmo
