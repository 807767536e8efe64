#include "station/station_preset_controller.h"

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

bool StationPresetController::save(const QString& model)
{
    if (saving())
        return false;
    const QString name = state_.newPresetName;
    const QString mhz = state_.newPresetMHz;
    write([store = store_, model, name, mhz] { return store.add(model, name, mhz); },
          [this, model, name](const StationPresets::ListOutcome& outcome) {
              if (currentModel_() == model)
                  StationPresets::saved(state_, model, name, outcome);
          });
    return true;
}

bool StationPresetController::remove(const QString& model, const QUuid& id)
{
    if (saving())
        return false;
    write([store = store_, model, id] { return store.remove(model, id); },
          [this, model](const StationPresets::ListOutcome& outcome) {
              if (currentModel_() == model)
                  StationPresets::removed(state_, outcome);
          });
    return true;
}

void StationPresetController::importRead(const QString& startModel,
                                         const StationPresets::PresetFileRead& read)
{
    const std::optional<QByteArray> bytes =
        StationPresets::checkImport(state_, startModel, currentModel_(), read);
    if (!bytes) {
        emit changed();
        return;
    }
    write([store = store_, bytes = *bytes, startModel] { return store.importArchive(bytes, startModel); },
          [this, startModel](const StationPresets::ImportOutcome& outcome) {
              if (currentModel_() == startModel)
                  StationPresets::imported(state_, outcome);
          });
}

bool StationPresetController::exportTo(const QString& startModel, const QString& path,
                                       const QByteArray& bytes)
{
    const bool started = exportAction_.start(
        [path, bytes] { return StationPresets::writeExport(path, bytes); },
        [this, startModel, path](const std::optional<QString>& error) {
            // The file holds the presets of the model Export was pressed for, whatever is selected now.
            StationPresets::exportWritten(state_, startModel, currentModel_(), path, error);
            emit changed();
        });
    if (started)
        emit changed();
    return started;
}

} // namespace velmo
