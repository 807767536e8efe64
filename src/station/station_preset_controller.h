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
// the disk, and its sentence when the write ended. While a store is under way a second press of Save,
// Remove or Import is ignored (the presets shown are those the write started from); while an export is
// written, a second export.
class StationPresetController : public QObject
{
    Q_OBJECT
  public:
    using CurrentModel = std::function<QString()>;
    StationPresetController(StationState& state, const FrequencyPresetStore& store, CurrentModel currentModel,
                            QObject* parent = nullptr);

    // A preset write is under way.
    bool saving() const { return storeAction_.running(); }
    // An export's file is being written.
    bool exporting() const { return exportAction_.running(); }

    // False when the press was ignored because a write is under way.
    bool save(const QString& model);
    bool remove(const QString& model, const QUuid& id);
    // After the open panel's read; the import goes ahead only while `startModel` is still selected.
    void importRead(const QString& startModel, const StationPresets::PresetFileRead& read);
    // After the save panel: writes `bytes` (the presets of `startModel` when Export was pressed) to `path`.
    // False when the press was ignored because an export is being written.
    bool exportTo(const QString& startModel, const QString& path, const QByteArray& bytes);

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
