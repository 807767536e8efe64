/*
 * Turns the outcomes of preset actions into StationState changes and status sentences, and holds
 * the file steps those actions run on their queues: preparing and writing the export, and reading
 * and merging an import. Every sentence goes through tell, which counts it and leaves its press
 * unanswered for the controller to fill in. The spoken texts give accessibility labels that
 * isolate a preset's name within the surrounding text.
 */
#include "station/station_presets.h"

#include "cat/studio/cat_studio_state.h"
#include "support/app_localization.h"
#include "support/chosen_file.h"
#include "support/durable_files.h"
#include "support/isolated_text.h"

#include <QFileInfo>

namespace velmo::StationPresets
{

namespace
{
// An outcome of a preset action: the panel's status sentence, counted so that the button pressed says it.
// It answers no press until the caller names the press it belongs to.
void tell(StationState& state, const QString& sentence)
{
    // Each sentence bumps presetOutcomes so callers can detect that one was set. It also clears
    // the press and at-once marks, which the controller sets afterwards when this sentence answers
    // a press.
    state.presetStatus = {sentence, SentenceKind::outcome};
    ++state.presetOutcomes;
    state.presetOutcomePress = 0;
    state.presetOutcomeAtOnce = false;
}
} // namespace

void saved(StationState& state, const QString& model, const QString& name, const ListOutcome& outcome)
{
    if (const auto* error = std::get_if<FrequencyPresetError>(&outcome)) {
        tell(state, AppLocalization::message(message(*error)));
        return;
    }
    // The list shown is replaced with the one the write returned, which may include presets saved
    // from elsewhere.
    state.frequencyPresets = std::get<QList<FrequencyPreset>>(outcome);
    // The MHz text stays so that several presets of one frequency can be named in turn; a name typed
    // while the write ran is the operator's next one.
    if (state.newPresetName == name)
        state.newPresetName.clear();
    tell(state, AppLocalization::message("Saved for %@. Nothing was sent to the radio.", {model}));
}

void removed(StationState& state, const ListOutcome& outcome)
{
    if (const auto* error = std::get_if<FrequencyPresetError>(&outcome)) {
        tell(state, AppLocalization::message(message(*error)));
        return;
    }
    state.frequencyPresets = std::get<QList<FrequencyPreset>>(outcome);
    tell(state, AppLocalization::message("Preset removed from this Mac."));
}

QString spokenPreset(const FrequencyPreset& preset)
{
    // The operator's or a file's name: its own direction (an override it never closes) stays inside it.
    return isolatedText(preset.name) + QStringLiteral(" at ") + FrequencyPresetStore::mhzText(preset.hertz) +
           QStringLiteral(" MHz");
}

QString spokenRow(const FrequencyPreset& preset)
{
    return QStringLiteral("Preset ") + spokenPreset(preset);
}

QString spokenOpen(const FrequencyPreset& preset)
{
    return QStringLiteral("Open preset ") + spokenPreset(preset) + QStringLiteral(" in CAT Studio");
}

QString spokenRemove(const FrequencyPreset& preset)
{
    return QStringLiteral("Remove preset ") + spokenPreset(preset);
}

// Only CAT Studio's proposal fields are filled here. Nothing is formatted or sent until the
// operator chooses Preview.
void openInCATStudio(const FrequencyPreset& preset, CATStudioState& studio)
{
    studio.frequencyProposalMHz = FrequencyPresetStore::mhzText(preset.hertz);
    studio.frequencyProposalResult =
        QStringLiteral("Preset loaded. Select Preview to format a frame; nothing will be sent.");
}

std::optional<QByteArray> preparedExport(StationState& state, const ArchiveOutcome& outcome)
{
    if (const auto* error = std::get_if<FrequencyPresetArchiveError>(&outcome)) {
        tell(state, AppLocalization::message("Could not prepare preset backup: %@", {message(*error)}));
        return std::nullopt;
    }
    return std::get<QByteArray>(outcome);
}

// For a model "X1" this gives "Velmo-Presets-X1.json".
QString exportFileName(const QString& model)
{
    return "Velmo-Presets-" + model + ".json";
}

std::optional<QString> writeExport(const QString& path, const QByteArray& bytes)
{
    return DurableFiles::writeChosenFile(path, bytes);
}

void exportWritten(StationState& state, const QString& startModel, const QString& currentModel,
                   const QString& path, const std::optional<QString>& error)
{
    if (currentModel != startModel)
        return;
    tell(state, error ? AppLocalization::message("Could not save preset backup: %@", {*error})
                      : AppLocalization::message("Saved preset backup to %@.",
                                                 {isolatedText(QFileInfo(path).fileName())}));
}

PresetFileRead readArchiveFile(const QString& path)
{
    // The archive size limit is applied while reading, so an oversized file is refused before
    // parsing. That refusal is mapped to the archive's own tooLarge error, so its sentence matches
    // the one used for an oversized export. Other failures become description text.
    auto read = readChosenFile(path, FrequencyPresetStore::maximumArchiveBytes);
    if (const auto* failure = std::get_if<ChosenFileFailure>(&read)) {
        if (failure->error == ChosenFileError::tooLarge)
            return FrequencyPresetArchiveError::tooLarge;
        return failure->description();
    }
    return std::get<QByteArray>(std::move(read));
}

ImportFileOutcome importFile(const FrequencyPresetStore& store, const QString& path, const QString& model,
                             bool modelChanged)
{
    // The file is read even when the model changed, so a read failure can still be reported apart
    // from the model change. It is merged only when the bytes were read and the model is
    // unchanged.
    ImportFileOutcome outcome{readArchiveFile(path), modelChanged, std::nullopt};
    if (const auto* bytes = std::get_if<QByteArray>(&outcome.read); bytes && !modelChanged)
        outcome.merged = store.importArchive(*bytes, model);
    return outcome;
}

void importedFile(StationState& state, const QString& startModel, const QString& currentModel,
                  const ImportFileOutcome& outcome)
{
    if (const auto* error = std::get_if<QString>(&outcome.read)) {
        // Read errors are shown only while the starting model is still selected and no change was
        // seen before reading.
        if (!outcome.modelChanged && currentModel == startModel)
            tell(state, AppLocalization::message("Could not read preset file: %@", {*error}));
        return;
    }
    if (const auto* error = std::get_if<FrequencyPresetArchiveError>(&outcome.read)) {
        if (!outcome.modelChanged && currentModel == startModel)
            tell(state, AppLocalization::message(message(*error)));
        return;
    }
    // The model-change sentence is set whatever the current model is, because it tells the
    // operator to import again.
    if (outcome.modelChanged) {
        tell(state,
             AppLocalization::message("Radio model changed. Select the intended model and import again."));
        return;
    }
    // A merge outcome for a model that is no longer selected is dropped without a sentence,
    // although any write it made stays stored.
    if (outcome.merged && currentModel == startModel)
        imported(state, *outcome.merged);
}

void imported(StationState& state, const ImportOutcome& outcome)
{
    if (const auto* error = std::get_if<FrequencyPresetArchiveError>(&outcome)) {
        tell(state, AppLocalization::message(message(*error)));
        return;
    }
    const FrequencyPresetImportResult& result = std::get<FrequencyPresetImportResult>(outcome);
    state.frequencyPresets = result.presets;
    // The singular is used only for exactly one import. Zero imported takes the plural: "Imported
    // 0 presets; skipped 3 already present."
    const QString format =
        result.importedCount == 1
            ? QStringLiteral(
                  "Imported %ld preset; skipped %ld already present. Nothing was sent to the radio.")
            : QStringLiteral(
                  "Imported %ld presets; skipped %ld already present. Nothing was sent to the radio.");
    tell(state,
         AppLocalization::message(format, {qint64(result.importedCount), qint64(result.skippedCount)}));
}

} // namespace velmo::StationPresets
