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

void StationPresetController::answered(quint64 press)
{
    state_.presetOutcomePress = press;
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

void StationPresetController::importRead(const QString& startModel,
                                         const StationPresets::PresetFileRead& read, quint64 press)
{
    const std::optional<QByteArray> bytes =
        StationPresets::checkImport(state_, startModel, currentModel_(), read);
    if (!bytes) {
        answered(press);
        emit changed();
        return;
    }
    write([store = store_, bytes = *bytes, startModel] { return store.importArchive(bytes, startModel); },
          [this, startModel, press](const StationPresets::ImportOutcome& outcome) {
              if (currentModel_() != startModel)
                  return;
              StationPresets::imported(state_, outcome);
              answered(press);
          });
}

void StationPresetController::exportTo(const QString& startModel, const QString& path,
                                       const QByteArray& bytes, quint64 press)
{
    exportAction_.start([path, bytes] { return StationPresets::writeExport(path, bytes); },
                        [this, startModel, path, press](const std::optional<QString>& error) {
                            // The file holds the presets of the model Export was pressed for, whatever is
                            // selected now.
                            const quint64 before = state_.presetOutcomes;
                            StationPresets::exportWritten(state_, startModel, currentModel_(), path, error);
                            if (state_.presetOutcomes != before)
                                answered(press);
                            emit changed();
                        });
    emit changed();
}

} // namespace velmo
