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

template <typename Work, typename Deliver> void StationPresetController::write(Work work, Deliver deliver)
{
    storeAction_.start(std::move(work), [this, deliver = std::move(deliver)](auto outcome) {
        deliver(outcome);
        emit changed();
    });
    emit changed();
}

void StationPresetController::answered(quint64 press)
{
    state_.presetOutcomePress = press;
}

void StationPresetController::stillUnderWay(const QString& sentence, quint64 press)
{
    state_.presetStatus = AppLocalization::message(sentence);
    ++state_.presetOutcomes;
    state_.presetOutcomePress = press;
    state_.presetOutcomeAtOnce = true;
    emit changed();
}

void StationPresetController::save(const QString& model, quint64 press)
{
    const QString name = state_.newPresetName;
    const QString mhz = state_.newPresetMHz;
    write([store = store_, model, name, mhz] { return store.add(model, name, mhz); },
          [this, model, name, press](const StationPresets::ListOutcome& outcome) {
              if (currentModel_() != model)
                  return;
              StationPresets::saved(state_, model, name, outcome);
              answered(press);
          });
}

void StationPresetController::remove(const QString& model, const QUuid& id)
{
    write([store = store_, model, id] { return store.remove(model, id); },
          [this, model](const StationPresets::ListOutcome& outcome) {
              if (currentModel_() == model)
                  StationPresets::removed(state_, outcome);
          });
}

void StationPresetController::exportPresets(const QString& model, quint64 press)
{
    if (exporting()) {
        stillUnderWay(QStringLiteral("The preset export is still under way."), press);
        return;
    }
    // Read on the settings queue behind every write pressed before it, so the archive holds what they left.
    exportAction_.start(
        [store = store_, model] { return store.exportArchive(model); },
        [this, model, press](const StationPresets::ArchiveOutcome& outcome) {
            const std::optional<QByteArray> bytes = StationPresets::preparedExport(state_, outcome);
            if (!bytes) {
                answered(press);
                emit changed();
                return;
            }
            FilePanelRequest request;
            request.title = QStringLiteral("Export presets");
            request.nameFilters = {QStringLiteral("JSON (*.json)")};
            request.suggestedName = StationPresets::exportFileName(model);
            exportPanelOpen_ = true;
            emit changed();
            FilePanels::current().save(request, this,
                                       [this, model, bytes = *bytes, press](std::optional<QString> path) {
                                           exportPanelOpen_ = false;
                                           if (!path || path->isEmpty()) {
                                               emit changed();
                                               return;
                                           }
                                           writeArchive(model, *path, bytes, press);
                                       });
        });
    emit changed();
}

void StationPresetController::writeArchive(const QString& model, const QString& path, const QByteArray& bytes,
                                           quint64 press)
{
    exportAction_.start([path, bytes] { return StationPresets::writeExport(path, bytes); },
                        [this, model, path, press](const std::optional<QString>& error) {
                            // The file holds the presets of the model Export was pressed for, whatever is
                            // selected now.
                            const quint64 before = state_.presetOutcomes;
                            StationPresets::exportWritten(state_, model, currentModel_(), path, error);
                            if (state_.presetOutcomes != before)
                                answered(press);
                            emit changed();
                        });
    emit changed();
}

void StationPresetController::importPresets(const QString& model, quint64 press)
{
    if (importing()) {
        stillUnderWay(QStringLiteral("The preset import is still under way."), press);
        return;
    }
    FilePanelRequest request;
    request.title = QStringLiteral("Import presets");
    request.nameFilters = {QStringLiteral("JSON (*.json)")};
    importPanelOpen_ = true;
    emit changed();
    FilePanels::current().open(request, this, [this, model, press](std::optional<QString> path) {
        importPanelOpen_ = false;
        if (!path || path->isEmpty()) {
            emit changed();
            return;
        }
        // Read and merged on the settings queue, in turn with the saves and removals pressed before it.
        const bool modelChanged = currentModel_() != model;
        importAction_.start(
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
}

} // namespace velmo
