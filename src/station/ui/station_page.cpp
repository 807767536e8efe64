/*
 * Builds the Station page as a column of cards: the radio model picker, status cards for the radio
 * connection, last probe and last read frequency and mode, a getting-started card, and the
 * saved-frequency presets. The constructor builds every card empty and then calls refresh; redraw
 * fills them from the selected model, the current observation through StationOverview and the
 * shared StationState. Save, Export and Import presses each take a number from
 * station_.presetPresses through presetOutcome_ and go to StationPresetController with that number
 * and the pressed control. The controller's changed signal triggers refresh, and redraw then
 * updates the work titles, the preset rows and the status line answering each press.
 */
#include "station/ui/station_page.h"

#include "radio/radio_model.h"
#include "station/frequency_preset.h"
#include "station/station_overview.h"
#include "station/station_presets.h"
#include "station/ui/preset_rows.h"
#include "support/field_limits.h"
#include "support/settings_refusal.h"
#include "support/ui/accessible_text.h"
#include "support/ui/bounded_field.h"
#include "support/ui/field_text.h"
#include "support/ui/focus_frame.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/page_frame.h"
#include "support/ui/picker_label.h"
#include "support/ui/style.h"
#include "support/ui/symbols.h"
#include "support/ui/told_once_per_turn.h"
#include "support/ui/work_title.h"
#include "support/window_settings.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo
{

namespace
{

// A small dimmed sentence added to `column`.
QLabel* addCaption(const QString& text, const char* objectName, QWidget* parent, QVBoxLayout* column)
{
    // A null objectName leaves the label unnamed; the two fixed notes on the preset card pass
    // nullptr.
    auto* label = wrappingLabel(text, parent);
    if (objectName)
        label->setObjectName(objectName);
    Style::caption(label);
    Style::secondary(label);
    column->addWidget(label);
    return label;
}

// Hands the four texts to the card in the order title, value, symbol, detail.
void setTexts(StatusCard* card, const StationStatusCardTexts& texts)
{
    card->setTexts(texts.title, texts.value, texts.symbol, texts.detail);
}

QPushButton* button(const QString& title, const QString& symbol, QWidget* parent)
{
    auto* pushButton = new QPushButton(title, parent);
    // An empty symbol leaves the button without an icon.
    if (!symbol.isEmpty())
        pushButton->setIcon(symbolIcon(symbol));
    return pushButton;
}

} // namespace

StationPage::StationPage(UserDefaults& defaults, StationState& station,
                         const FrequencyPresetStore& presetStore, StationPresetController& presetActions,
                         const ShellState& shell, StationCATLinks links, WindowActions& actions,
                         QWidget* parent)
    : Page(parent), defaults_(defaults), station_(station), presetStore_(presetStore),
      presetActions_(presetActions), shell_(shell), links_(std::move(links)), actions_(actions)
{
    // A write started or ended in this window while it is shown.
    connect(&presetActions_, &StationPresetController::changed, this, &StationPage::refresh);
    // Cards stack top to bottom in the order they are added here, which is also their screen
    // order.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(card(buildModelCard()));

    auto* firstRow = new QHBoxLayout;
    // The status cards start with empty texts; redraw gives them their texts from the
    // StationOverview.
    radioConnection_ = statusCard({}, {}, {}, {}, this);
    radioConnection_->setObjectName("radioConnection");
    lastProbe_ = statusCard({}, {}, {}, {}, this);
    lastProbe_->setObjectName("lastProbe");
    firstRow->addWidget(radioConnection_);
    firstRow->addWidget(lastProbe_);
    column->addLayout(firstRow);

    // Frequency and mode share one row widget, so redraw can hide both at once when nothing has
    // been read.
    lastReadRow_ = new QWidget(this);
    auto* secondRow = new QHBoxLayout(lastReadRow_);
    secondRow->setContentsMargins(0, 0, 0, 0);
    lastFrequency_ = statusCard({}, {}, {}, {}, lastReadRow_);
    lastFrequency_->setObjectName("lastFrequency");
    lastMode_ = statusCard({}, {}, {}, {}, lastReadRow_);
    lastMode_->setObjectName("lastMode");
    secondRow->addWidget(lastFrequency_);
    secondRow->addWidget(lastMode_);
    column->addWidget(lastReadRow_);

    column->addWidget(card(buildGettingStarted()));
    column->addWidget(card(buildPresetCard()));
    column->addStretch(1); // spare height stays below the cards
    // Fills every card before the page is first shown.
    refresh();
}

QString StationPage::selectedModel() const
{
    // Read from the window settings on every call rather than cached, so a model chosen in the
    // picker or elsewhere is seen at the next redraw.
    return WindowSettings::selectedRadioModel(defaults_);
}

QWidget* StationPage::buildModelCard()
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* icon = new QLabel(content);
    icon->setPixmap(symbolIcon("dot.radiowaves.left.and.right").pixmap(44, 44));
    Style::colored(icon, Style::teal());
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    auto* heading = new QLabel("Choose your radio", content);
    Style::title3(heading);
    column->addWidget(heading);
    auto* pickerRow = new QHBoxLayout;
    modelPicker_ = new QComboBox(content);
    pickerRow->addWidget(tiedLabel(QStringLiteral("Model"), modelPicker_));
    modelPicker_->setObjectName("modelPicker");
    modelPicker_->setMaximumWidth(310);
    showModelChoices(selectedModel());
    // activated fires only on the operator's choice, so showModelChoices setting the picker during
    // redraw does not call selectRadioModel again.
    connect(modelPicker_, &QComboBox::activated, this, [this](int index) {
        actions_.selectRadioModel(modelPicker_->itemData(index).toString());
        refresh();
    });
    pickerRow->addWidget(modelPicker_, 1);
    pickerRow->addStretch(1);
    column->addLayout(pickerRow);
    familyLine_ = wrappingLabel({}, content);
    familyLine_->setObjectName("familyLine");
    Style::secondary(familyLine_);
    column->addWidget(familyLine_);
    availabilityTitle_ = wrappingLabel({}, content);
    availabilityTitle_->setObjectName("availabilityTitle");
    Style::headline(availabilityTitle_);
    column->addWidget(availabilityTitle_);
    availabilityExplanation_ = addCaption({}, "availabilityExplanation", content, column);
    row->addLayout(column, 1);
    return content;
}

QWidget* StationPage::buildGettingStarted()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel("Getting started", content);
    Style::headline(heading);
    column->addWidget(heading);
    gettingStartedSteps_ = new QVBoxLayout;
    column->addLayout(gettingStartedSteps_);
    gettingStartedButton_ = new QPushButton(content);
    gettingStartedButton_->setObjectName("gettingStarted");
    // gettingStartedPage_ is read when clicked, so the button opens the page that the last redraw
    // chose.
    connect(gettingStartedButton_, &QPushButton::clicked, this,
            [this] { actions_.showPage(gettingStartedPage_); });
    column->addWidget(gettingStartedButton_, 0, Qt::AlignLeft);
    return content;
}

QWidget* StationPage::buildPresetCard()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    presetHeading_ = new QLabel(content);
    presetHeading_->setObjectName("presetHeading");
    Style::headline(presetHeading_);
    // Where the focus rests when the preset its control acted on is gone.
    showFocusFrame(presetHeading_);
    column->addWidget(presetHeading_);
    addCaption("Local planning notes only. Opening a preset in CAT Studio fills its frequency for an offline "
               "frame preview; it does not tune or connect to the radio.",
               nullptr, content, column);

    auto* entry = new QHBoxLayout;
    presetName_ = new QLineEdit(content);
    presetName_->setObjectName("presetName");
    presetName_->setPlaceholderText("Preset name");
    presetName_->setAccessibleName(presetName_->placeholderText());
    boundField(presetName_, FieldLimit::characters(FrequencyPresetRules::maximumNameCharacters));
    // Each edit goes straight into the window state; redraw writes it back with showFieldText, so
    // the fields and the state stay the same text.
    bindFieldText(presetName_, this, [this](const QString& text) { station_.newPresetName = text; });
    presetMHz_ = new QLineEdit(content);
    presetMHz_->setObjectName("presetMHz");
    presetMHz_->setPlaceholderText("Frequency in MHz");
    presetMHz_->setAccessibleName(presetMHz_->placeholderText());
    boundField(presetMHz_, FieldLimits::decimalNumber);
    presetMHz_->setFixedWidth(170);
    bindFieldText(presetMHz_, this, [this](const QString& text) { station_.newPresetMHz = text; });
    auto* save = button("Save preset", "plus", content);
    save->setObjectName("savePreset");
    // Save, Export and Import keep the focus while they work: the control of each press says how that press
    // went, also when presses wait behind one another.
    const auto press = [this] { return ++station_.presetPresses; };
    connect(save, &QPushButton::clicked, this,
            presetOutcome_.onPressCounted(save, press,
                                          [this, save](quint64 pressed) { savePreset(pressed, save); }));
    // Return in the name field saves as the button does, but the outcome is said on the name
    // field, the control of that press.
    connect(presetName_, &QLineEdit::returnPressed, this,
            presetOutcome_.onPressCounted(presetName_, press,
                                          [this](quint64 pressed) { savePreset(pressed, presetName_); }));
    // A write held by a slow disk: the press is answered by the button's title while it waits.
    saveTitle_ = new WorkTitle(save, save->text(), QStringLiteral("Saving…"));
    entry->addWidget(presetName_, 1);
    entry->addWidget(presetMHz_);
    entry->addWidget(save);
    column->addLayout(entry);

    presetStatus_ = addCaption({}, "presetStatus", content, column);
    // Ties the status label to the outcome counter, so each new sentence is said once on the
    // control of the press it answers.
    presetOutcome_.startCounting(station_.presetOutcomes, this, presetStatus_);

    auto* archiveButtons = new QHBoxLayout;
    auto* exportButton = button(QStringLiteral("Export presets…"), "square.and.arrow.up", content);
    exportButton->setObjectName("exportPresets");
    connect(exportButton, &QPushButton::clicked, this,
            presetOutcome_.onPressCounted(exportButton, press, [this, exportButton](quint64 pressed) {
                exportFrequencyPresets(pressed, exportButton);
            }));
    auto* importButton = button(QStringLiteral("Import presets…"), "square.and.arrow.down", content);
    importButton->setObjectName("importPresets");
    connect(importButton, &QPushButton::clicked, this,
            presetOutcome_.onPressCounted(importButton, press, [this, importButton](quint64 pressed) {
                importFrequencyPresets(pressed, importButton);
            }));
    // While its read or write waits on a queue, each says so.
    exportTitle_ = new WorkTitle(exportButton, exportButton->text(), QStringLiteral("Exporting…"));
    importTitle_ = new WorkTitle(importButton, importButton->text(), QStringLiteral("Importing…"));
    archiveButtons->addWidget(exportButton);
    archiveButtons->addWidget(importButton);
    archiveButtons->addStretch(1);
    column->addLayout(archiveButtons);
    // Describes the import merge in words only; the rules themselves are applied by the importing
    // code, not by this page.
    addCaption("Import merges presets for this model. Existing entries are kept; duplicate IDs or matching "
               "names and frequencies are skipped.",
               nullptr, content, column);

    // The CAT Studio page is shown even when there is no CAT Studio state to fill.
    presetRows_ = new PresetRows({[this](const FrequencyPreset& preset) {
                                      if (links_.catStudio)
                                          StationPresets::openInCATStudio(preset, *links_.catStudio);
                                      actions_.showPage(AppPage::cat);
                                  },
                                  [this](const QString& model, const FrequencyPreset& preset) {
                                      // The model comes from the rows, the one they were shown
                                      // for, not from the picker at the moment of the press.
                                      presetActions_.remove(model, preset.id);
                                  }},
                                 presetHeading_, content);
    column->addWidget(presetRows_);
    return content;
}

// The selected model current from the first (none for an id outside the catalogue): filled by hand, the
// picker would pass through the catalogue's first model.
void StationPage::showModelChoices(const QString& model)
{
    // Each choice is built from the model's id twice; the picker's item data is what the activated
    // handler reads back as the model id.
    QList<PickerChoice> models;
    for (const RadioModel& each : RadioModel::supportedCatalog())
        models.append({each.id, each.id});
    showChoices(modelPicker_, models, model, MissingChoice::none);
}

void StationPage::redrawAway()
{
    // While the page is away, outcomes still pass through presetsAway_, so the next redraw knows
    // which of them landed in the meantime.
    presetsAway_.redrawn(station_.presetOutcomes, station_.presetStatus, true);
}

void StationPage::redraw()
{
    // Preset outcomes landing while the page is away are on its status line at the next show, those still
    // true; one landing while the line is unread keeps the one before it, if that one is still true.
    const Sentence& presetSentence = station_.presetStatus;
    // The line shown may be an earlier sentence than station_.presetStatus when the label is still
    // unread and that earlier one is still true.
    const QString presetLine = presetsAway_.redrawn(station_.presetOutcomes, presetSentence, false,
                                                    ToldOncePerTurn::unread(presetStatus_, false));
    const QString model = selectedModel();
    const std::optional<RadioObservation> observation =
        links_.currentObservation ? links_.currentObservation() : std::nullopt;
    const StationOverview overview = StationOverview::make(model, observation, shell_.now);

    showModelChoices(model);
    familyLine_->setText(overview.familyLine);
    availabilityTitle_->setText(overview.availabilityTitle);
    availabilityExplanation_->setText(overview.availabilityExplanation);
    setTexts(radioConnection_, overview.radioConnection);
    setTexts(lastProbe_, overview.lastProbe);
    // The row is shown whenever a frequency was read, but the cards get new texts only when both
    // frequency and mode are present.
    lastReadRow_->setVisible(overview.lastFrequency.has_value());
    if (overview.lastFrequency && overview.lastMode) {
        setTexts(lastFrequency_, *overview.lastFrequency);
        setTexts(lastMode_, *overview.lastMode);
    }

    // Step labels are rebuilt only when the list of steps differs, so unchanged steps are not made
    // anew and told again.
    if (shownSteps_ != overview.gettingStartedSteps) {
        shownSteps_ = overview.gettingStartedSteps;
        clearLayout(gettingStartedSteps_);
        for (const QString& step : overview.gettingStartedSteps)
            gettingStartedSteps_->addWidget(new QLabel(step, gettingStartedButton_->parentWidget()));
    }
    gettingStartedButton_->setText(overview.gettingStartedButton);
    gettingStartedPage_ = overview.gettingStartedPage;

    presetHeading_->setText("Saved frequencies · " + model);
    showFieldText(presetName_, station_.newPresetName);
    showFieldText(presetMHz_, station_.newPresetMHz);
    presetStatus_->setText(presetLine);
    // The heading is where the focus lands when a removed preset's button went: it says what the line says,
    // set before the rows change and the focus moves.
    syncAccessibleDescription(presetHeading_, presetLine);
    // The rows are redone only when the model, the presets or the settings refusal sentence
    // changed; that sentence becomes the rows' `reading`, which is shown in place of "none" while
    // the presets are not current.
    const auto shown =
        std::make_tuple(model, station_.frequencyPresets, SettingsRefusal::shownSentence(defaults_));
    if (shownPresets_ != shown) {
        shownPresets_ = shown;
        // When a row was added or moved, new widgets are shown and the whole card is put back in
        // screen order so Tab follows the list.
        if (presetRows_->showPresets(model, station_.frequencyPresets, std::get<2>(shown))) {
            QWidget* card = presetHeading_->parentWidget();
            showAddedWidgets(card);
            putInScreenOrder(card);
        }
    }
    // Each title says it is working for as long as the controller reports its write or read
    // waiting; a press made meanwhile still counts and waits.
    saveTitle_->setWorking(presetActions_.storing());
    exportTitle_->setWorking(presetActions_.exportWaits());
    importTitle_->setWorking(presetActions_.importWaits());
    // Runs after the status line and the heading are set, so the control of the answered press
    // tells the sentence already shown.
    presetOutcome_.redrawFor(station_.presetOutcomes, station_.presetOutcomePress, presetSentence,
                             station_.presetOutcomeAtOnce);
}

void StationPage::savePreset(quint64 press, const QObject* control)
{
    // The buttons stay enabled (and keep the focus) while a write runs; a second press waits behind it.
    presetActions_.save(selectedModel(), press, control);
}

void StationPage::exportFrequencyPresets(quint64 press, const QObject* control)
{
    // The model is the one selected at the press; a result is applied only while it is still the
    // selected model.
    presetActions_.exportPresets(selectedModel(), press, control);
}

void StationPage::importFrequencyPresets(quint64 press, const QObject* control)
{
    // As with export, the selected model at the press goes with the press number, and the outcome
    // is said on `control`.
    presetActions_.importPresets(selectedModel(), press, control);
}

} // namespace velmo
