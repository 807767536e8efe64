#pragma once

#include "station/frequency_preset_store.h"
#include "station/station_cat_links.h"
#include "station/station_preset_controller.h"
#include "station/station_state.h"
#include "support/outcomes_while_away.h"
#include "support/shell_state.h"
#include "support/ui/outcome_on_press.h"
#include "support/ui/page.h"
#include "support/user_defaults.h"
#include "support/window_actions.h"

#include <optional>
#include <tuple>
#include <utility>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace velmo
{

class PresetRows;
class StatusCard;
class WorkTitle;

// The Station page: model choice, CAT availability and the last probe at a glance, pointers to the
// CAT pages, and the model's frequency presets. It never opens a port or sends anything to the radio.
class StationPage : public Page
{
    Q_OBJECT
  public:
    StationPage(UserDefaults& defaults, StationState& station, const FrequencyPresetStore& presetStore,
                StationPresetController& presetActions, const ShellState& shell, StationCATLinks links,
                WindowActions& actions, QWidget* parent = nullptr);

    // Press number `press` of the page, made on `control`.
    void savePreset(quint64 press, const QObject* control = nullptr);
    void exportFrequencyPresets(quint64 press, const QObject* control = nullptr);
    void importFrequencyPresets(quint64 press, const QObject* control = nullptr);

  protected:
    void redraw() override;
    void redrawAway() override;

  private:
    QWidget* buildModelCard();
    QWidget* buildGettingStarted();
    QWidget* buildPresetCard();
    QString selectedModel() const;
    void showModelChoices(const QString& model);

    UserDefaults& defaults_;
    StationState& station_;
    const FrequencyPresetStore& presetStore_;
    StationPresetController& presetActions_;
    const ShellState& shell_;
    StationCATLinks links_;
    WindowActions& actions_;

    QComboBox* modelPicker_ = nullptr;
    QLabel* familyLine_ = nullptr;
    QLabel* availabilityTitle_ = nullptr;
    QLabel* availabilityExplanation_ = nullptr;
    StatusCard* radioConnection_ = nullptr;
    StatusCard* lastProbe_ = nullptr;
    QWidget* lastReadRow_ = nullptr;
    StatusCard* lastFrequency_ = nullptr;
    StatusCard* lastMode_ = nullptr;
    QVBoxLayout* gettingStartedSteps_ = nullptr;
    QPushButton* gettingStartedButton_ = nullptr;
    AppPage gettingStartedPage_ = AppPage::cat;
    QLabel* presetHeading_ = nullptr;
    QLineEdit* presetName_ = nullptr;
    QLineEdit* presetMHz_ = nullptr;
    OutcomeOnPress presetOutcome_;
    WorkTitle* saveTitle_ = nullptr;
    WorkTitle* exportTitle_ = nullptr;
    WorkTitle* importTitle_ = nullptr;
    OutcomesWhileAway presetsAway_;
    QLabel* presetStatus_ = nullptr;
    PresetRows* presetRows_ = nullptr;
    // What the rows last showed: the 3-second redraw leaves them alone while unchanged.
    // The model, its presets and what is said of the settings' reading, as last shown.
    std::optional<std::tuple<QString, QList<FrequencyPreset>, QString>> shownPresets_;
    QStringList shownSteps_;
};

} // namespace velmo
