/*
 * Runs the Station page's preset actions off the window. Saves and removals go through
 * storeAction_; export and import each go through a PressAction that spans the press, the file
 * panel and the queued work. Each delivery runs back on the controller and passes the outcome to
 * StationPresets, which fills StationState. A delivery is dropped when currentModel_ no longer
 * names the model the action began for. Every start and end emits changed so the page redraws.
 */
#include "station/station_preset_controller.h"

#include "support/app_localization.h"
#include "support/file_panels.h"

namespace velmo
{

StationPresetController::StationPresetController(StationState& state, const FrequencyPresetStore& store,
                                                 CurrentModel currentModel, QObject* parent)
    : QObject(parent), state_(state), store_(store), currentModel_(std::move(currentModel))
{
}

// changed is emitted once when the work is handed over, so the page can show that it is saving,
// and again after deliver updates the state.
template <typename Work, typename Deliver>
void StationPresetController::write(const QObject* control, Work work, Deliver deliver)
{
    storeAction_.start(control, std::move(work), [this, deliver = std::move(deliver)](auto outcome) {
        deliver(outcome);
        emit changed();
    });
    emit changed();
}

void StationPresetController::answered(quint64 press)
{
    // This ties the latest outcome sentence to the press that caused it, so the pressed control
    // can show that sentence.
    state_.presetOutcomePress = press;
}

void StationPresetController::stillUnderWay(PressAction& action, quint64 press)
{
    // The work already running keeps its own press. This press gets the "still under way" sentence
    // straight away, so presetOutcomeAtOnce is set.
    action.sayStillUnderWay(state_.presetStatus);
    ++state_.presetOutcomes;
    state_.presetOutcomePress = press;
    state_.presetOutcomeAtOnce = true;
    emit changed();
}

void StationPresetController::save(const QString& model, quint64 press, const QObject* control)
{
    // The name and MHz text are copied at press time, so edits typed while the write waits do not
    // change what is stored.
    const QString name = state_.newPresetName;
    const QString mhz = state_.newPresetMHz;
    write(
        control, [store = store_, model, name, mhz] { return store.add(model, name, mhz); },
        [this, model, name, press](const StationPresets::ListOutcome& outcome) {
            // The stored write still happened, but neither the list nor the sentence is shown for
            // a model that is no longer selected.
            if (currentModel_() != model)
                return;
            StationPresets::saved(state_, model, name, outcome);
            answered(press);
        });
}

// Removal is pressed from a row, not a waiting control, so no press number is answered.
void StationPresetController::remove(const QString& model, const QUuid& id)
{
    write(
        nullptr, [store = store_, model, id] { return store.remove(model, id); },
        [this, model](const StationPresets::ListOutcome& outcome) {
            if (currentModel_() == model)
                StationPresets::removed(state_, outcome);
        });
}

void StationPresetController::exportPresets(const QString& model, quint64 press, const QObject* control)
{
    // press returns false while an earlier export is still under way; in that case the lambda is
    // not run.
    const bool pressed = export_.press(control, [&] {
        // Read on the settings queue behind every write pressed before it, so the archive holds what they
        // left.
        export_.queue(
            settingsWriteQueue(), [store = store_, model] { return store.exportArchive(model); },
            [this, model, press](const StationPresets::ArchiveOutcome& outcome) {
                // When preparing the archive failed, the error sentence is already set, so the
                // press is answered here and no panel is shown.
                const std::optional<QByteArray> bytes = StationPresets::preparedExport(state_, outcome);
                if (!bytes) {
                    answered(press);
                    emit changed();
                    return;
                }
                writeArchive(model, *bytes, press);
                emit changed();
            },
            AtProcessEnd::cutOff);
    });
    if (!pressed) {
        stillUnderWay(export_, press);
        return;
    }
    emit changed();
}

// The save panel opens only after the archive bytes exist, so the file receives exactly what was
// read on the settings queue.
void StationPresetController::writeArchive(const QString& model, const QByteArray& bytes, quint64 press)
{
    FilePanelRequest request;
    request.title = QStringLiteral("Export presets");
    request.nameFilters = {QStringLiteral("JSON (*.json)")};
    request.suggestedName = StationPresets::exportFileName(model);
    // A file the operator chose: written on the chosen files' queue, so a slow stick holds back no preset
    // write pressed after it.
    export_.saveToChosenFile(
        request, [this](const QString&) { emit changed(); },
        [bytes](const QString& path) { return StationPresets::writeExport(path, bytes); },
        [this, model, press](const QString& path, const std::optional<QString>& error) {
            // The file holds the presets of the model Export was pressed for, whatever is selected now.
            const quint64 before = state_.presetOutcomes;
            StationPresets::exportWritten(state_, model, currentModel_(), path, error);
            if (state_.presetOutcomes != before)
                answered(press);
            emit changed();
        },
        [this] { emit changed(); });
}

void StationPresetController::importPresets(const QString& model, quint64 press, const QObject* control)
{
    const bool pressed = import_.press(control, [&] {
        FilePanelRequest request;
        request.title = QStringLiteral("Import presets");
        request.nameFilters = {QStringLiteral("JSON (*.json)")};
        import_.askToOpen(request, [this, model, press](const std::optional<QString>& path) {
            // A cancelled panel starts no work; the redraw clears the press's waiting look.
            if (!path || path->isEmpty()) {
                emit changed();
                return;
            }
            // Read and merged on the settings queue, in turn with the saves and removals pressed before it.
            const bool modelChanged = currentModel_() != model;
            import_.queue(
                settingsWriteQueue(),
                [store = store_, path = *path, model, modelChanged] {
                    return StationPresets::importFile(store, path, model, modelChanged);
                },
                [this, model, press](const StationPresets::ImportFileOutcome& outcome) {
                    const quint64 before = state_.presetOutcomes;
                    StationPresets::importedFile(state_, model, currentModel_(), outcome);
                    if (state_.presetOutcomes != before)
                        answered(press);
                    emit changed();
                });
            emit changed();
        });
    });
    if (!pressed) {
        stillUnderWay(import_, press);
        return;
    }
    emit changed();
}

} // namespace velmo
