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

// The preset actions: Save, Remove and Import store the presets, Export reads them and writes the file the
// operator chose. Each is a settings action: its reads and writes on the settings queue, so the window never
// waits on the disk and each sees every write pressed before it, and its sentence when it ended. A press
// while earlier writes run is queued behind them, never dropped; each sentence answers its own press
// (`press`, the number the page gave it in StationState::presetPresses; 0 for a press no control waits on),
// in the order pressed. An export or import pressed again while it is under way starts nothing and says so.
class StationPresetController : public QObject
{
    Q_OBJECT
  public:
    using CurrentModel = std::function<QString()>;
    StationPresetController(StationState& state, const FrequencyPresetStore& store, CurrentModel currentModel,
                            QObject* parent = nullptr);

    // A preset write (a save, a removal, an import) is under way or queued.
    bool saving() const { return storeAction_.running() || importAction_.running(); }
    // An export or an import is under way, from its press to its sentence, its panel included.
    bool exporting() const { return exportAction_.running() || exportPanelOpen_; }
    bool importing() const { return importAction_.running() || importPanelOpen_; }
    // Its read or its write waits or runs on the settings queue (not while its panel asks): its button says
    // so.
    bool exportWaits() const { return exportAction_.running(); }
    bool importWaits() const { return importAction_.running(); }

    // Stores the name and frequency the entry holds now.
    void save(const QString& model, quint64 press = 0);
    void remove(const QString& model, const QUuid& id);
    // Reads `model`'s presets as the writes pressed before leave them, then asks where to save the archive
    // and writes it there.
    void exportPresets(const QString& model, quint64 press = 0);
    // Asks for the file, then reads and merges it in turn with the other preset writes; only while `model` is
    // still selected when the panel answers.
    void importPresets(const QString& model, quint64 press = 0);
    // A sentence set at the press itself (a refusal before any write) answers `press`.
    void answered(quint64 press);

  signals:
    // A write started or ended; the page redraws.
    void changed();

  private:
    template <typename Work, typename Deliver> void write(Work work, Deliver deliver);
    // A press of an export or import already under way: says so on its control, leaving the work's own
    // press waiting for its sentence.
    void stillUnderWay(const QString& sentence, quint64 press);
    void writeArchive(const QString& model, const QString& path, const QByteArray& bytes, quint64 press);

    StationState& state_;
    FrequencyPresetStore store_;
    CurrentModel currentModel_;
    SettingsAction storeAction_{this};
    SettingsAction importAction_{this};
    SettingsAction exportAction_{this};
    // A panel asks where to save the archive or which file to import.
    bool exportPanelOpen_ = false;
    bool importPanelOpen_ = false;
};

} // namespace velmo
