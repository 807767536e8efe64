#pragma once

#include "station/frequency_preset_store.h"
#include "station/station_presets.h"
#include "station/station_state.h"

#include <QObject>
#include <QUuid>

#include <functional>

namespace velmo
{

// The preset actions that store: Save, Remove and Import. Each hands its write to the settings queue, so
// the window never waits on the disk, and sets its sentence when the write ended. While one is under way a
// second press of any of them is ignored (the presets shown are those the write started from).
class StationPresetController : public QObject
{
    Q_OBJECT
  public:
    using CurrentModel = std::function<QString()>;
    StationPresetController(StationState& state, const FrequencyPresetStore& store, CurrentModel currentModel,
                            QObject* parent = nullptr);

    // A preset write is under way.
    bool saving() const { return state_.presetWritesInFlight > 0; }

    // False when the press was ignored because a write is under way.
    bool save(const QString& model);
    bool remove(const QString& model, const QUuid& id);
    // After the open panel's read; the import goes ahead only while `startModel` is still selected.
    void importRead(const QString& startModel, const StationPresets::PresetFileRead& read);

  signals:
    // A write started or ended; the page redraws.
    void changed();

  private:
    template <typename Work, typename Deliver> void write(Work work, Deliver deliver);

    StationState& state_;
    FrequencyPresetStore store_;
    CurrentModel currentModel_;
};

} // namespace velmo
