#pragma once

#include "station/frequency_preset_store.h"
#include "station/station_presets.h"
#include "station/station_state.h"
#include "support/settings_action.h"

#include <QObject>
#include <QUuid>

#include <functional>

namespace velmo
{

// The preset actions that write: Save, Remove and Import store the presets, Export writes the file the
// operator chose. Each is a settings action: its write on the settings queue, so the window never waits on
// the disk, and its sentence when the write ended. A press while earlier writes run is queued behind them,
// never dropped; each write's sentence answers its own press (`press`, the number the page gave it in
// StationState::presetPresses; 0 for a press no control waits on), in the order pressed.
class StationPresetController : public QObject
{
    Q_OBJECT
  public:
    using CurrentModel = std::function<QString()>;
    StationPresetController(StationState& state, const FrequencyPresetStore& store, CurrentModel currentModel,
                            QObject* parent = nullptr);

    // A preset write is under way or queued.
    bool saving() const { return storeAction_.running(); }
    // An export's file is being written or queued.
    bool exporting() const { return exportAction_.running(); }

    // Stores the name and frequency the entry holds now.
    void save(const QString& model, quint64 press = 0);
    void remove(const QString& model, const QUuid& id);
    // After the open panel's read; the import goes ahead only while `startModel` is still selected.
    void importRead(const QString& startModel, const StationPresets::PresetFileRead& read, quint64 press = 0);
    // After the save panel: writes `bytes` (the presets of `startModel` when Export was pressed) to `path`.
    void exportTo(const QString& startModel, const QString& path, const QByteArray& bytes, quint64 press = 0);
    // A sentence set at the press itself (a refusal before any write) answers `press`.
    void answered(quint64 press);

  signals:
    // A write started or ended; the page redraws.
    void changed();

  private:
    template <typename Work, typename Deliver> void write(Work work, Deliver deliver);

    StationState& state_;
    FrequencyPresetStore store_;
    CurrentModel currentModel_;
    SettingsAction storeAction_{this};
    SettingsAction exportAction_{this};
};

} // namespace velmo
