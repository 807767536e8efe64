/*
 * Builds and redraws the live receive panel: input and mode choice, Start and Stop of cycle
 * capture, the rolling waterfall, status lines, the skipped-cycle note, and a CycleWorkspaceView
 * listing the decoded receive cycles. Each control either writes LiveReceiveState, calls a
 * controller, or sets the Rx frequency in DigitalSelection, and then redraws with refresh. refresh
 * builds a LiveReceivePanelView from the state and monitor, pushes it into the widgets and the
 * workspace content, and finally emits refreshed. Because the Rx frequency is kept in
 * DigitalSelection, a change made here is announced through receiveAudioHzChanged.
 */
#include "live/ui/live_receive_panel.h"

#include "digital/digital_mode_rules.h"
#include "digital/digital_selection.h"
#include "digital/ui/analysis_views.h"
#include "digital/ui/cycle_workspace_view.h"
#include "digital/ui/panel_text.h"
#include "digital/ui/panel_widgets.h"
#include "live/audio_card_controller.h"
#include "live/live_receive_panel_view.h"
#include "live/ui/live_widgets.h"
#include "support/isolated_text.h"
#include "support/ui/accessible_text.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/picker_label.h"
#include "support/ui/style.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo
{

namespace
{

// Small, wrapped text in the secondary colour, optionally given an object name.
QLabel* note(const QString& text = {}, const char* name = nullptr)
{
    QLabel* label = PanelText::small(text);
    Style::secondary(label);
    label->setWordWrap(true);
    if (name)
        label->setObjectName(name);
    return label;
}

// Returns a margin-less container and hands its layout back through the reference, so the caller
// can fill it.
QWidget* column(QVBoxLayout*& layout, int spacing)
{
    auto* w = new QWidget;
    layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return w;
}

// The spacing, row and waterfall heights, button styles and accessible names that the workspace
// view uses for live cycles. The selected cycle's button is drawn in the highlight colours.
CycleWorkspaceLayout liveLayout()
{
    CycleWorkspaceLayout layout;
    layout.sectionSpacing = 10;
    layout.itemSpacing = 8;
    layout.cycleRowHeight = 56;
    layout.selectedButtonStyle = QStringLiteral("QPushButton { color: palette(highlighted-text); "
                                                "background: palette(highlight); border-radius: 5px; "
                                                "padding: 3px 8px; }");
    layout.otherButtonStyle = QStringLiteral(
        "QPushButton { border: 1px solid palette(mid); border-radius: 5px; padding: 3px 8px; }");
    layout.waterfallHeight = 200;
    layout.rxRowWithWaterfall = false;
    layout.rxSliderName = QStringLiteral("Selected live receive audio frequency");
    layout.cycleRowName = QStringLiteral("Receive cycles");
    return layout;
}

} // namespace

LiveReceivePanel::LiveReceivePanel(LiveReceiveController& live, AudioCardController& audioCard,
                                   DigitalSelection& selection, CycleMessageActions rowActions,
                                   QWidget* parent)
    : QWidget(parent), live_(live), audioCard_(audioCard), selection_(selection)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    layout->addLayout(panelHeaderRow(QStringLiteral("Live digital receive"),
                                     QStringLiteral("MAC AUDIO INPUT · RECEIVE ONLY")));

    auto* inputs = new QHBoxLayout;
    picker_ = new AudioInputPicker;
    picker_->setObjectName("liveInputPicker");
    picker_->setMaximumWidth(350);
    mode_ = new ModeSegments(QStringLiteral("Live mode"));
    mode_->setFixedWidth(150);
    inputs->addWidget(tiedLabel(picker_->accessibleName(), picker_));
    inputs->addWidget(picker_);
    inputs->addWidget(mode_);
    inputs->addStretch(1);
    layout->addLayout(inputs);

    auto* controls = new QHBoxLayout;
    start_ = new QPushButton(QStringLiteral("Start live receive"));
    start_->setObjectName("startLiveReceive");
    stop_ = new QPushButton(QStringLiteral("Stop live receive"));
    stop_->setObjectName("stopLiveReceive");
    busy_ = busyIndicator();
    controls->addWidget(start_);
    controls->addWidget(stop_);
    controls->addWidget(busy_);
    controls->addStretch(1);
    layout->addLayout(controls);

    QVBoxLayout* rolling = nullptr;
    rolling_ = column(rolling, 6);
    rolling->addWidget(
        PanelText::subheadline(QStringLiteral("Rolling input waterfall · newest sound at bottom")));
    rollingView_ = new WAVWaterfallView;
    rollingView_->setObjectName("rollingWaterfall");
    rollingView_->setFixedHeight(210);
    rollingScale_ = frequencyAxis();
    waiting_ = PanelText::caption(
        QStringLiteral("Waiting for about one second of uninterrupted sound from the selected input…"));
    rolling->addWidget(rollingView_);
    rolling->addWidget(rollingScale_);
    rolling->addWidget(waiting_);
    layout->addWidget(rolling_);

    // There are three labels because the view yields at most three distinct status lines: the
    // cycle status, the monitor status and the decode status.
    for (int i = 0; i < 3; ++i) {
        QLabel* line = PanelText::caption();
        line->setObjectName("liveStatusLine");
        line->setWordWrap(true);
        statusLines_ << line;
        layout->addWidget(line);
    }
    inputNote_ = note({}, "liveInputNote");
    skippedNote_ = note({}, "skippedNote");
    Style::colored(skippedNote_, Style::orange());
    layout->addWidget(inputNote_);
    layout->addWidget(skippedNote_);

    // Follow latest, the summary, the decoder line and the notes are added afterwards into the
    // slots the workspace exposes.
    cycles_ = new CycleWorkspaceView(liveLayout(), std::move(rowActions));
    auto* cyclesHead = new QHBoxLayout;
    QLabel* cyclesTitle = PanelText::small(QStringLiteral("Receive cycles"));
    QFont semibold = cyclesTitle->font();
    semibold.setWeight(QFont::DemiBold);
    cyclesTitle->setFont(semibold);
    follow_ = new QCheckBox(QStringLiteral("Follow latest"));
    follow_->setObjectName("followLatest");
    follow_->setAccessibleDescription(
        QStringLiteral("When off, new receive cycles do not change the selected cycle"));
    cyclesHead->addWidget(cyclesTitle);
    cyclesHead->addWidget(follow_);
    cyclesHead->addStretch(1);
    cycles_->aboveCycleButtons()->addLayout(cyclesHead);
    summary_ = PanelText::captionPrimary();
    summary_->setObjectName("cycleSummary");
    decoder_ = note({}, "decoderLine");
    cycles_->captionLines()->addWidget(summary_);
    cycles_->captionLines()->addWidget(decoder_);
    cycles_->waterfallNotes()->addWidget(
        note(QStringLiteral("Pink dots mark validated message starts at their estimated base audio "
                            "frequencies; a dot at the top may have started before this cycle.")));
    cycles_->listNotes()->addWidget(
        note(QStringLiteral("Labels identify messages recovered through interference processing, "
                            "parity reconstruction or adjacent-cycle audio. Every listed message "
                            "passes CRC and parity validation.")));
    cycles_->listNotes()->addWidget(
        note(QStringLiteral("Times use the Mac clock and audio buffer timestamps; UTC "
                            "accuracy and the selected input's radio source are "
                            "not established by the app. The observed X6100 setup "
                            "is described in Help. Only CRC/parity-validated "
                            "messages are shown.")));
    layout->addWidget(cycles_);
    cycles_->setFocusFallback(follow_);
    // "Follow latest" and the panel's other lines joined the view after it was built.
    putInScreenOrder(cycles_);

    connect(picker_, &AudioInputPicker::chosen, &audioCard_, &AudioCardController::chooseInput);
    // Writes the mode straight into the state. The mode control is disabled while starting or
    // capturing. In the view, this mode only sets the Rx tolerance when no cycle is selected.
    connect(mode_, &ModeSegments::modeChosen, this, [this](DigitalSlotMode mode) {
        live_.state().liveReceiveMode = mode;
        refresh();
    });
    connect(start_, &QPushButton::clicked, &live_, &LiveReceiveController::startLiveReceive);
    connect(stop_, &QPushButton::clicked, &live_, &LiveReceiveController::stopLiveReceive);
    // Setting the box programmatically also fires toggled, which is why refresh blocks its signals
    // while setting it.
    connect(follow_, &QCheckBox::toggled, this, [this](bool on) {
        LivePanelView::setFollowLatest(live_.state(), on);
        refresh();
    });
    // A pressed cycle button also turns Follow latest off, and the following refresh shows the box
    // unticked.
    connect(cycles_, &CycleWorkspaceView::cycleChosen, this, [this](int index) {
        LivePanelView::selectCycle(live_.state(), index);
        refresh();
    });
    connect(cycles_, &CycleWorkspaceView::receiveAudioHzChosen, this,
            &LiveReceivePanel::chooseReceiveAudioHz);
    // Ignored until a preview exists, because before then the view has no waterfall to map the
    // click onto.
    connect(rollingView_, &WAVWaterfallView::released, this, [this](double x, double width) {
        if (const auto& waterfall = rollingView_->waterfall())
            chooseReceiveAudioHz(DigitalCycleMessages::receiveAudioHzAt(x, width, waterfall->lowerFrequencyHz,
                                                                        waterfall->upperFrequencyHz));
    });
    refresh();
}

void LiveReceivePanel::chooseReceiveAudioHz(double hz)
{
    // When setReceiveAudioHz returns false, nothing is redrawn and receiveAudioHzChanged is not
    // emitted.
    if (!selection_.setReceiveAudioHz(hz))
        return;
    refresh();
    emit receiveAudioHzChanged();
}

void LiveReceivePanel::refresh()
{
    LiveReceiveState& s = live_.state();
    const ReceiveAudioMonitor* m = live_.monitor();
    const bool running = m && m->isRunning();
    const bool starting = m && m->isStarting();
    const bool capturing = m && m->isLiveCycleCapture();
    const bool alarmed = m && (m->captureStalled() || m->captureDisconnected());
    const std::optional<AudioInputDevice> input = live_.selectedInput();
    // The view is rebuilt on every refresh. Its selected cycle points into s's history and is used
    // only within this call.
    LiveReceivePanelView v = LivePanelView::view(s, m ? m->liveCycleStatus() : QString(),
                                                 m ? m->status() : QString(), selection_.receiveAudioHz());

    picker_->showChoices(AudioCardText::inputChoices(s), s.receiveAudioInputUID);
    mode_->setMode(s.liveReceiveMode);
    // Start and Stop hand the focus to each other as one turns the other on: the counterpart is enabled
    // before the focus moves, and the focus moves before its button is disabled.
    const bool canStart = input.has_value() && !starting && !capturing;
    const bool canStop = running || starting;
    switchKeepingFocus({{start_, canStart, {stop_, picker_}}, {stop_, canStop, {start_, picker_}}});
    // The mode is fixed while capturing: a focused mode button hands the focus to Stop.
    switchKeepingFocus({{mode_, !capturing && !starting, {stop_, start_, picker_}}});
    // The busy indicator covers both opening the input and a decode that is under way.
    busy_->setVisible(starting || s.liveDecodeInProgress);

    // The rolling section appears only while cycles are captured. Inside it, the waiting line
    // stands in until the monitor has a preview waterfall.
    rolling_->setVisible(capturing);
    const bool preview = m && m->livePreviewWaterfall().has_value();
    rollingView_->setVisible(preview);
    rollingScale_->setVisible(preview);
    waiting_->setVisible(!preview);
    // Content is pushed only while capturing with a preview. Otherwise the view keeps its last
    // frame, hidden.
    if (capturing && preview) {
        const WAVWaterfall& w = *m->livePreviewWaterfall();
        rollingView_->setContent(w, selection_.receiveAudioHz(), v.rollingMarkers);
        // The cast drops any fraction, so a 9.8 s window is named "last 9 seconds".
        syncAccessibleName(rollingView_,
                           QStringLiteral("Rolling waterfall from selected Mac audio input, last ") +
                               QString::number(static_cast<qint64>(w.durationSeconds)) +
                               QStringLiteral(" seconds, 200 to 4000 hertz"));
    }

    // Labels beyond the view's line count are hidden. Every label, hidden or not, turns orange
    // while the capture is stalled or disconnected.
    for (int i = 0; i < statusLines_.size(); ++i) {
        QLabel* line = statusLines_[i];
        line->setVisible(i < v.statusLines.size());
        if (i < v.statusLines.size())
            line->setText(v.statusLines[i]);
        if (alarmed)
            Style::colored(line, Style::orange());
        else
            Style::secondary(line);
    }
    inputNote_->setVisible(input.has_value());
    if (input)
        inputNote_->setText(
            QStringLiteral("Selected Mac input: ") + isolatedText(input->name) +
            QStringLiteral(". Its name and level do not establish a radio receive connection."));
    // The text is set even when the count is zero and the note is hidden.
    skippedNote_->setVisible(s.liveSkippedCycles >= 1);
    skippedNote_->setText(LivePanelView::skippedNote(s.liveSkippedCycles));

    {
        // Without the blocker, setChecked would fire toggled and re-enter refresh through the
        // handler above.
        const QSignalBlocker block(follow_);
        follow_->setChecked(s.liveFollowLatestCycle);
    }
    CycleWorkspaceContent content;
    for (const LiveDigitalDecodedCycle& cycle : s.liveCycleHistory)
        content.cycles.push_back({LivePanelView::cycleButtonLabel(cycle),
                                  LivePanelView::cycleButtonAccessibleName(cycle),
                                  modeText(cycle.mode) + QString::number(cycle.startedAt, 'f', 3)});
    // The raw index is passed even when it lies outside the history; in that case
    // showsSelectedCycle stays false.
    content.selectedCycle = s.liveSelectedCycle;
    content.receiveAudioHz = selection_.receiveAudioHz();
    if (const LiveDigitalDecodedCycle* cycle = v.selectedCycle) {
        content.showsSelectedCycle = true;
        summary_->setText(LivePanelView::cycleSummary(*cycle));
        decoder_->setText(LivePanelView::decoderLine(*cycle));
        // A cycle without a captured waterfall is passed as a null waterfall.
        content.waterfall = cycle->waterfall ? &*cycle->waterfall : nullptr;
        content.waterfallName = QStringLiteral("Captured ") + modeText(cycle->mode) +
                                QStringLiteral(" cycle audio waterfall, 200 to 4000 hertz, ") +
                                QString::number(v.cycleMarkers.size()) +
                                QStringLiteral(" decoded message markers");
        // v is local to this call, so its vectors are moved into the content rather than copied.
        content.markers = std::move(v.cycleMarkers);
        content.rows = std::move(v.rows);
        content.rxRows = std::move(v.rxRows);
    }
    cycles_->setContent(content);
    // Emitted after every redraw, including redraws started by the panel's own controls.
    emit refreshed();
}

} // namespace velmo
