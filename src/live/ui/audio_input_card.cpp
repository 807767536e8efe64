/*
 * Builds and redraws the card for choosing the receive input, watching its level, recording a
 * short clip into memory, and inspecting, mapping or saving that clip. The constructor lays out
 * every widget once. It wires input choice, Start, Stop, Record, Discard, Save and Refresh to the
 * AudioCardController, and wires Finish, Inspect and Map straight to the monitor's clip recorder.
 * refresh reads the LiveReceiveState, the monitor and the controller's save state afresh and sets
 * each widget's text, visibility and enabled state. refreshClip does this for the clip section,
 * and refreshInputList rebuilds the device list only when the devices changed. Paired buttons pass
 * the keyboard focus to each other as they switch, so a button disabled under the focus does not
 * drop it.
 */
#include "live/ui/audio_input_card.h"

#include "digital/ui/analysis_views.h"
#include "digital/ui/panel_text.h"
#include "digital/ui/panel_widgets.h"
#include "live/audio_card_controller.h"
#include "live/ui/live_widgets.h"
#include "support/ui/focus_frame.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/picker_label.h"
#include "support/ui/style.h"
#include "support/ui/symbols.h"
#include "support/ui/work_title.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace velmo
{

namespace
{

// A section title in the card's headline style; four sections use it.
QLabel* heading(const QString& text)
{
    auto* label = new QLabel(text);
    Style::headline(label);
    return label;
}

// Returns the same label it was given, so a freshly made caption can be wrapped and named inline.
QLabel* wrapped(QLabel* label, const char* name = nullptr)
{
    label->setWordWrap(true);
    if (name)
        label->setObjectName(name);
    return label;
}

// A 6-pixel bar without percentage text, used for the level meter and for recording progress. The
// caller sets the range.
QProgressBar* bar(const char* name)
{
    auto* b = new QProgressBar;
    b->setObjectName(name);
    b->setTextVisible(false);
    b->setFixedHeight(6);
    return b;
}

// Orange when the caller flags the note, otherwise the secondary text colour. Both branches
// restyle the label, so a note that was orange goes back to normal once its flag clears.
void colourNote(QLabel* label, bool orange)
{
    if (orange)
        Style::colored(label, Style::orange());
    else
        Style::secondary(label);
}

// Widgets are laid left to right, and the trailing stretch keeps them packed at the left edge.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets)
{
    auto* line = new QHBoxLayout;
    for (QWidget* w : widgets)
        line->addWidget(w);
    line->addStretch(1);
    return line;
}

} // namespace

AudioInputCard::AudioInputCard(LiveReceiveController& live, AudioCardController& controller, QWidget* parent)
    : QWidget(parent), live_(live), controller_(controller)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    layout->addWidget(heading(QStringLiteral("Receive input choice")));
    // This is the same kind of picker as the live panel's, and both send a choice to the same
    // controller slot. Each one redraws from receiveAudioInputUID, so a choice made in either
    // shows in both.
    picker_ = new AudioInputPicker;
    picker_->setObjectName("audioCardInputPicker");
    picker_->setMaximumWidth(420);
    auto* pickerRow = new QHBoxLayout;
    // The visible label reuses the picker's accessible name, so the two texts cannot drift apart.
    pickerRow->addWidget(tiedLabel(picker_->accessibleName(), picker_));
    pickerRow->addWidget(picker_);
    pickerRow->addStretch(1);
    layout->addLayout(pickerRow);
    selectionNote_ = wrapped(PanelText::caption(), "selectionNote");
    layout->addWidget(selectionNote_);
    layout->addWidget(PanelText::divider());

    layout->addWidget(heading(QStringLiteral("Receive level monitor")));
    start_ = new QPushButton(QStringLiteral("Start audio input"));
    start_->setObjectName("startAudioInput");
    stop_ = new QPushButton(QStringLiteral("Stop audio input"));
    stop_->setObjectName("stopAudioInput");
    layout->addLayout(row({start_, stop_}));
    status_ = wrapped(PanelText::caption(), "monitorStatus");
    meter_ = bar("levelMeter");
    level_ = PanelText::caption();
    level_->setObjectName("averageLevel");
    for (QWidget* w : std::initializer_list<QWidget*>{status_, meter_, level_})
        layout->addWidget(w);
    layout->addWidget(PanelText::divider());

    layout->addWidget(heading(QStringLiteral("Short local recording")));
    layout->addWidget(wrapped(PanelText::caption(QStringLiteral(
        "After starting the selected input, record up to 15 seconds into memory. Save a WAV file only if you "
        "choose Save. No audio is uploaded or sent to the radio."))));
    record_ = new QPushButton(QStringLiteral("Record 15-second clip"));
    record_->setObjectName("recordClip");
    finish_ = new QPushButton(QStringLiteral("Finish recording"));
    finish_->setObjectName("finishClip");
    discard_ = new QPushButton(QStringLiteral("Discard clip"));
    discard_->setObjectName("discardClip");
    layout->addLayout(row({record_, finish_, discard_}));
    recordingStatus_ = wrapped(PanelText::caption(), "recordingStatus");
    // The recording status line is one of the places where refreshClip parks the focus, so it gets
    // a focus frame.
    showFocusFrame(recordingStatus_);
    formatNote_ =
        wrapped(PanelText::caption(QStringLiteral(
                    "The selected input can be monitored, but its current format cannot be saved as a "
                    "16-bit mono WAV clip.")),
                "formatNote");
    Style::colored(formatNote_, Style::orange());
    recordingBar_ = bar("recordingProgress");
    // The range is in hundredths of a second: 15 s is 1500, matching refreshClip's seconds × 100.
    recordingBar_->setRange(0, 1500);
    recordedSeconds_ = PanelText::captionPrimary();
    recordedSeconds_->setObjectName("recordedSeconds");
    for (QWidget* w :
         std::initializer_list<QWidget*>{recordingStatus_, formatNote_, recordingBar_, recordedSeconds_})
        layout->addWidget(w);

    // clipBlock_ holds everything about a captured clip, including mapBlock_, and is visible only
    // while a clip is held.
    clipBlock_ = new QWidget;
    auto* clip = new QVBoxLayout(clipBlock_);
    clip->setContentsMargins(0, 0, 0, 0);
    clip->setSpacing(6);
    inspect_ = new QPushButton(QStringLiteral("Inspect captured clip"));
    inspect_->setObjectName("inspectClip");
    map_ = new QPushButton(QStringLiteral("Map clip frequencies"));
    map_->setObjectName("mapClip");
    save_ = new QPushButton(QStringLiteral("Save WAV clip…"));
    save_->setObjectName("saveClip");
    clipBusy_ = busyIndicator();
    // Between redraws, WorkTitle swaps the Save label for "Saving…" while the controller's save is
    // waiting; refresh drives this.
    saveTitle_ = new WorkTitle(save_, save_->text(), QStringLiteral("Saving…"));
    clip->addLayout(row({inspect_, map_, save_, clipBusy_}));
    analysisStatus_ = wrapped(PanelText::caption(), "clipAnalysisStatus");
    showFocusFrame(analysisStatus_);
    analysisLine_ = PanelText::captionPrimary();
    analysisLine_->setObjectName("clipAnalysisLine");
    fullScale_ = PanelText::caption();
    fullScale_->setObjectName("fullScaleLine");
    strongest_ = PanelText::captionPrimary();
    strongest_->setObjectName("strongestLine");
    spectrum_ = new WAVSpectrumBarView;
    spectrum_->setFixedHeight(80);
    spectrum_->setAccessibleName(QStringLiteral("Captured audio frequency levels from 200 to 4000 hertz"));
    // This line is shown instead of the strongest line and the spectrum bars when an analysis
    // found no spectrum.
    noTone_ = PanelText::caption(
        QStringLiteral("No clear 200–4000 Hz tone was found in a complete analysis window."));
    mapStatus_ = wrapped(PanelText::caption(), "clipMapStatus");
    showFocusFrame(mapStatus_);
    for (QWidget* w : std::initializer_list<QWidget*>{analysisStatus_, analysisLine_, fullScale_, strongest_,
                                                      spectrum_, noTone_, mapStatus_})
        clip->addWidget(w);
    // mapBlock_ is shown only once the recorder has produced a frequency map.
    mapBlock_ = new QWidget;
    auto* mapLayout = new QVBoxLayout(mapBlock_);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    mapView_ = new WAVFrequencyMapView;
    mapView_->setFixedHeight(130);
    mapView_->setAccessibleName(
        QStringLiteral("32 sampled sections of captured audio, frequency from 200 to 4000 hertz"));
    mapLayout->addWidget(mapView_);
    mapLayout->addWidget(PanelText::caption(
        QStringLiteral("200–4000 Hz, low frequencies at the bottom; brighter color means a stronger bin.")));
    auto* axis = new QHBoxLayout;
    axis->addWidget(PanelText::caption(QStringLiteral("Start")));
    axis->addStretch(1);
    mapEnd_ = PanelText::caption();
    axis->addWidget(mapEnd_);
    mapLayout->addLayout(axis);
    mapSections_ = PanelText::caption();
    mapSections_->setObjectName("mapSections");
    mapLayout->addWidget(mapSections_);
    mapLayout->addWidget(PanelText::caption(
        QStringLiteral("These sampled sections do not identify a radio signal or decode FT8/FT4.")));
    clip->addWidget(mapBlock_);
    layout->addWidget(clipBlock_);
    saveStatus_ = wrapped(PanelText::caption(), "clipSaveStatus");
    layout->addWidget(saveStatus_);
    layout->addWidget(PanelText::divider());

    auto* refreshList = new QPushButton(symbolIcon(QStringLiteral("arrow.clockwise")),
                                        QStringLiteral("Refresh audio inputs"));
    refreshList->setObjectName("refreshAudioInputs");
    auto* listHead = new QHBoxLayout;
    listHead->addWidget(heading(QStringLiteral("Available audio inputs")));
    listHead->addStretch(1);
    listHead->addWidget(refreshList);
    layout->addLayout(listHead);
    // Left empty here; refreshInputList fills it on the first refresh.
    inputList_ = new QVBoxLayout;
    inputList_->setSpacing(6);
    layout->addLayout(inputList_);
    layout->addWidget(
        wrapped(PanelText::caption(QStringLiteral("A device name alone does not identify a Velmo radio. A "
                                                  "level reading does not verify radio audio or decode "
                                                  "FT8/FT4."))));

    connect(picker_, &AudioInputPicker::chosen, &controller_, &AudioCardController::chooseInput);
    connect(start_, &QPushButton::clicked, &controller_, &AudioCardController::startAudioInput);
    connect(stop_, &QPushButton::clicked, &controller_, &AudioCardController::stopAudioInput);
    connect(record_, &QPushButton::clicked, &controller_, &AudioCardController::recordClip);
    // Finish, Inspect and Map act on the monitor's clip recorder directly. A press while no
    // monitor exists does nothing.
    connect(finish_, &QPushButton::clicked, this, [this] {
        if (ReceiveAudioMonitor* m = live_.monitor())
            m->clipRecorder().finish();
    });
    connect(discard_, &QPushButton::clicked, &controller_, &AudioCardController::discardClip);
    connect(inspect_, &QPushButton::clicked, this, [this] {
        if (ReceiveAudioMonitor* m = live_.monitor())
            m->clipRecorder().inspect();
    });
    connect(map_, &QPushButton::clicked, this, [this] {
        if (ReceiveAudioMonitor* m = live_.monitor())
            m->clipRecorder().inspectFrequencyMap();
    });
    // The press first consults the controller's save refusals and then calls saveAudioClip.
    // Afterwards, refresh redraws the outcome shown on the button from clipSave's refusals and
    // answer.
    connect(save_, &QPushButton::clicked, this,
            saveOutcome_.onPress(
                save_, [this] { return controller_.clipSave().refusals(); },
                [this] { controller_.saveAudioClip(save_); }));
    connect(refreshList, &QPushButton::clicked, &controller_, &AudioCardController::refreshInputs);
    // Fills every widget from the current state, so the card is consistent before the first change
    // signal arrives.
    refresh();
}

void AudioInputCard::refresh()
{
    const LiveReceiveState& s = live_.state();
    // The list of choices is redrawn on every refresh. The stored uid marks the current entry and
    // is empty when nothing was chosen.
    picker_->showChoices(AudioCardText::inputChoices(s), s.receiveAudioInputUID);
    const AudioCardNote note = AudioCardText::selectionNote(s);
    selectionNote_->setText(note.text);
    colourNote(selectionNote_, note.orange);

    const ReceiveAudioMonitor* m = live_.monitor();
    // Without a monitor, the input counts as neither running nor starting. Then Stop is off, and
    // Start is on only if an input is selected.
    const bool running = m && m->isRunning();
    const bool starting = m && m->isStarting();
    // Start and Stop hand the focus to each other, as on the live panel: the counterpart is enabled before
    // the focus moves, and the focus moves before its button is disabled.
    const bool canStart = live_.selectedInput().has_value() && !running && !starting;
    const bool canStop = running || starting;
    switchKeepingFocus({{start_, canStart, {stop_, picker_}}, {stop_, canStop, {start_, picker_}}});
    status_->setText(m ? m->status() : QString());
    // The status turns orange when the capture stalls or the device disconnects, and goes back to
    // secondary otherwise.
    colourNote(status_, m && (m->captureStalled() || m->captureDisconnected()));
    meter_->setVisible(running);
    level_->setVisible(running);
    // The meter uses a 0–1000 scale, so a fraction of 0.4567 shows as 457. The value and level
    // text are set whenever a monitor exists, even while they are hidden because it isn't running.
    if (m) {
        meter_->setRange(0, 1000);
        meter_->setValue(static_cast<int>(std::lround(m->meterFraction() * 1000)));
        level_->setText(AudioCardText::averageLevel(m->levelDBFS()));
    }
    refreshClip();
    // Save's label and outcome come from the controller's press state, not the monitor, so they
    // are redrawn even when no monitor exists.
    const PressAction& clipSave = controller_.clipSave();
    saveTitle_->setWorking(clipSave.waiting());
    saveOutcome_.redraw(clipSave.refusals(), clipSave.answer());
    PanelText::showText(saveStatus_, s.clipSaveStatus.text);
    refreshInputList();
}

void AudioInputCard::refreshClip()
{
    const ReceiveAudioMonitor* m = live_.monitor();
    const ReceiveClipRecorder* clip = m ? &m->clipRecorder() : nullptr;
    const bool recording = clip && clip->isRecording();
    const bool held = clip && clip->capturedClip().has_value();
    // A held clip blocks a new recording until it is discarded. Record also needs a monitor that
    // reports it can record a clip.
    const bool canRecord = m && m->canRecordClip() && !recording && !held;
    // Discard is on only for a finished clip, never while recording.
    const bool canDiscard = !recording && held;
    recordingStatus_->setText(clip ? clip->recordingStatus() : QString());
    // Record and Finish hand the focus to each other; otherwise it waits on the recording's status line,
    // which tells what the press did. Not on Discard: a second press there would drop the clip just made.
    switchKeepingFocus({{record_, canRecord, {finish_, recordingStatus_}},
                        {finish_, recording, {record_, recordingStatus_}},
                        {discard_, canDiscard, {record_, recordingStatus_}}});
    // This runs before clipBlock_ is hidden further down. Hiding a block that contains the focused
    // widget would otherwise let Qt move the focus wherever it chooses.
    if (!held)
        handFocusOver(clipBlock_, nullptr, {record_, recordingStatus_});
    // This note explains why Record stays off: the input is being monitored, but the monitor
    // cannot record its format.
    formatNote_->setVisible(m && m->isRunning() && !m->canRecordClip());
    recordingBar_->setVisible(recording);
    recordedSeconds_->setVisible(recording);
    if (recording) {
        // The reading is capped at 15 s, so a late 15.2 s still fills the bar at 1500.
        // QProgressBar ignores a value outside its range and would keep showing the previous one.
        recordingBar_->setValue(static_cast<int>(std::lround(std::min(clip->recordedSeconds(), 15.0) * 100)));
        recordedSeconds_->setText(AudioCardText::recordedSeconds(clip->recordedSeconds()));
    }
    // Everything below needs a held clip. Without one the block is hidden, and its widgets keep
    // whatever they showed last.
    clipBlock_->setVisible(held);
    if (!held)
        return;
    // Either job running disables both Inspect and Map and shows the busy indicator.
    const bool busy = clip->clipAnalysisInProgress() || clip->clipMapInProgress();
    PanelText::showText(analysisStatus_, clip->clipAnalysisStatus());
    PanelText::showText(mapStatus_, clip->clipMapStatus());
    // While the clip is inspected or mapped the focus waits on that work's status line and comes back to
    // its button when it is over; Qt would pass it down the Tab chain to another card.
    clipFocus_.switchControl(inspect_, !busy, {analysisStatus_, mapStatus_});
    clipFocus_.switchControl(map_, !busy, {mapStatus_, analysisStatus_});
    clipBusy_->setVisible(busy);
    const auto& analysis = clip->clipAnalysis();
    analysisLine_->setVisible(analysis.has_value());
    fullScale_->setVisible(analysis.has_value());
    // An analysis without a spectrum means no clear tone was found, so noTone_ replaces the
    // strongest line and the bars.
    strongest_->setVisible(analysis && analysis->spectrum);
    spectrum_->setVisible(analysis && analysis->spectrum);
    noTone_->setVisible(analysis && !analysis->spectrum);
    if (analysis) {
        analysisLine_->setText(AudioCardText::analysisLine(*analysis));
        const AudioCardNote fullScale = AudioCardText::fullScaleLine(*analysis);
        fullScale_->setText(fullScale.text);
        colourNote(fullScale_, fullScale.orange);
        if (analysis->spectrum) {
            strongest_->setText(AudioCardText::strongestLine(*analysis->spectrum));
            spectrum_->setLevels(analysis->spectrum->bandLevelsDBFS);
        }
    }
    // The frequency map is a separate optional from the analysis and is drawn on its own.
    const auto& map = clip->clipFrequencyMap();
    mapBlock_->setVisible(map.has_value());
    if (map) {
        mapView_->setSnapshots(map->snapshots);
        mapEnd_->setText(AudioCardText::mapEndLine(*map));
        mapSections_->setText(AudioCardText::mapSectionsLine(*map));
    }
}

void AudioInputCard::refreshInputList()
{
    const std::vector<AudioInputDevice>& inputs = live_.state().audioInputs;
    // The key joins each device's uid, name, nominal rate and default mark. The list is rebuilt
    // only when one of these changes; for example, a different system default moves the trailing *
    // and forces a rebuild.
    QString key;
    for (const AudioInputDevice& d : inputs)
        key += d.uid + QLatin1Char('\n') + d.name + QString::number(d.nominalSampleRate) +
               (d.isSystemDefault ? "*" : "");
    // The count check makes the first call build the list even though the key matches. With no
    // devices, key and listedInputs_ are both empty on that call.
    if (key == listedInputs_ && inputList_->count() > 0)
        return;
    listedInputs_ = key;
    // Rows are rebuilt from scratch rather than updated one by one.
    clearLayout(inputList_);
    if (inputs.empty()) {
        QLabel* none = PanelText::caption(QStringLiteral("No audio input devices were found."));
        none->setObjectName("noInputs");
        inputList_->addWidget(none);
        return;
    }
    for (const AudioInputDevice& d : inputs) {
        auto* block = new QWidget;
        block->setObjectName("inputBlock");
        auto* line = new QHBoxLayout(block);
        line->setContentsMargins(0, 0, 0, 0);
        auto* names = new QVBoxLayout;
        names->setSpacing(3);
        names->addWidget(PanelText::captionPrimary(d.name));
        // A nominal rate of zero, a negative rate, NaN or infinity gets no rate line. The cast
        // drops any fraction, so 44100.5 shows as "44100 Hz nominal".
        if (std::isfinite(d.nominalSampleRate) && d.nominalSampleRate > 0)
            names->addWidget(PanelText::caption(QString::number(static_cast<qint64>(d.nominalSampleRate)) +
                                                QStringLiteral(" Hz nominal")));
        line->addLayout(names);
        line->addStretch(1);
        if (d.isSystemDefault)
            line->addWidget(PanelText::caption(QStringLiteral("Default Mac input")));
        inputList_->addWidget(block);
        // Every device block is followed by a divider, the last one included.
        inputList_->addWidget(PanelText::divider());
    }
}

} // namespace velmo
