#pragma once

#include "station/frequency_preset_store.h"
#include "station/station_presets.h"
#include "station/station_state.h"
#include "support/app_localization.h"
#include "support/press_action.h"
#include "support/settings_action.h"

#include <QObject>
#include <QUuid>

#include <functional>

namespace velmo
{

// The preset actions: Save, Remove and Import store the presets, Export reads them and writes the file the
// operator chose. Each store, read and import is on the settings queue, so the window never waits on the disk
// and each sees every write pressed before it; the archive, a file the operator chose, is written on the
// chosen files' queue, so a slow stick holds no later preset write behind it. A Save or Remove while earlier
// writes run is queued behind them, never dropped; each sentence answers its own press (`press`, the number
// the page gave it in StationState::presetPresses; 0 for a press no control waits on), in the order pressed.
// Export and Import are each one press from the press to its sentence, their panels included (PressAction):
// pressed again meanwhile, they start nothing and say so. `control` is the control pressed.
class StationPresetController : public QObject
{
    Q_OBJECT
  public:
    using CurrentModel = std::function<QString()>;
    StationPresetController(StationState& state, const FrequencyPresetStore& store, CurrentModel currentModel,
                            QObject* parent = nullptr);

    // A preset write (a save, a removal, an import) is under way or queued.
    bool saving() const { return storeAction_.running() || import_.waiting(); }
    // A save or a removal is under way or queued: Save preset says so.
    bool storing() const { return storeAction_.running(); }
    // An export or an import is under way, from its press to its sentence, its panel included.
    bool exporting() const { return export_.underWay(); }
    bool importing() const { return import_.underWay(); }
    // Its read or its write waits or runs on a queue (not while its panel asks): its button says so.
    bool exportWaits() const { return export_.waiting(); }
    bool importWaits() const { return import_.waiting(); }

    // Stores the name and frequency the entry holds now.
    void save(const QString& model, quint64 press = 0, const QObject* control = nullptr);
    void remove(const QString& model, const QUuid& id);
    // Reads `model`'s presets as the writes pressed before leave them, then asks where to save the archive
    // and writes it there.
    void exportPresets(const QString& model, quint64 press = 0, const QObject* control = nullptr);
    // Asks for the file, then reads and merges it in turn with the other preset writes; only while `model` is
    // still selected when the panel answers.
    void importPresets(const QString& model, quint64 press = 0, const QObject* control = nullptr);
    // A sentence set at the press itself (a refusal before any write) answers `press`.
    void answered(quint64 press);

  signals:
    // A write started or ended; the page redraws.
    void changed();

  private:
    template <typename Work, typename Deliver> void write(const QObject* control, Work work, Deliver deliver);
    // A press of an export or import already under way: says so on its control, leaving the work's own
    // press waiting for its sentence, and on the status line until that press ends.
    void stillUnderWay(PressAction& action, quint64 press);
    void writeArchive(const QString& model, const QByteArray& bytes, quint64 press);

    StationState& state_;
    FrequencyPresetStore store_;
    CurrentModel currentModel_;
    SettingsAction storeAction_{this};
    PressAction export_{this,
                        AppLocalization::message(QStringLiteral("The preset export is still under way."))};
    PressAction import_{this,
                        AppLocalization::message(QStringLiteral("The preset import is still under way."))};
};

} // namespace velmo
