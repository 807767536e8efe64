/*
 * Builds the card that brings together opening a file, choosing FT8 or FT4, the cycle buttons, the
 * cycle waterfall and the decoded message lists inside one CycleWorkspaceView. Clicks go straight
 * to the workbench (choose a file, select a mode or cycle, set the receive frequency, decode all
 * cycles), and redraw rebuilds everything from the workbench state and selection. The constructor
 * fills the view's caption, note, under-waterfall and list slots with the card's own labels and
 * buttons, then puts the view in screen order. workFocus_ moves focus between controls and status
 * lines while analysis or a scan runs.
 */
#include "recording/ui/cycle_workspace_card.h"

#include "digital/digital_cycle_message.h"
#include "digital/digital_mode_rules.h"
#include "digital/ui/cycle_workspace_view.h"
#include "digital/ui/panel_text.h"
#include "digital/ui/panel_widgets.h"
#include "recording/cycle_workspace.h"
#include "recording/digital_recording_workbench.h"
#include "support/ui/focus_frame.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/style.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace velmo
{

namespace
{

QProgressBar* busyIndicator(const char* name)
{
    auto* bar = new QProgressBar;
    bar->setObjectName(name);
    // A range of 0 to 0 makes Qt show an indeterminate busy bar rather than a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(48, 10);
    return bar;
}

QLabel* smallNote(const QString& text = {})
{
    QLabel* label = PanelText::small(text);
    Style::secondary(label);
    return label;
}

// Spacing, heights, button styles and accessible names the view uses for a local WAV; the selected
// cycle's button takes the highlight colour, and every other one the mid colour.
CycleWorkspaceLayout wavLayout()
{
    CycleWorkspaceLayout layout;
    layout.sectionSpacing = 12;
    layout.itemSpacing = 12;
    layout.cycleRowHeight = 44;
    layout.selectedButtonStyle =
        QStringLiteral("QPushButton { color: palette(highlight); font-weight: 600; }");
    layout.otherButtonStyle = QStringLiteral("QPushButton { color: palette(mid); }");
    layout.waterfallHeight = 240;
    layout.rxRowWithWaterfall = true;
    layout.rxSliderName = QStringLiteral("Selected receive audio frequency");
    layout.cycleRowName = QStringLiteral("Waterfall & cycle messages");
    return layout;
}

} // namespace

CycleWorkspaceCard::CycleWorkspaceCard(DigitalRecordingWorkbench& workbench, CycleMessageActions rowActions,
                                       QWidget* parent)
    : Page(parent), workbench_(workbench)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addLayout(panelHeaderRow("Waterfall & cycle messages", "LOCAL WAV · RECEIVE ONLY"));
    // The header row's title is found by its object name once the row belongs to this widget; it
    // is the focus target while a file is analysed.
    heading_ = findChild<QLabel*>("panelTitle");
    showFocusFrame(heading_);

    auto* controls = new QHBoxLayout;
    open_ = new QPushButton("Open audio file…");
    open_->setObjectName("openAudioFileButton");
    controls->addWidget(open_);
    connect(open_, &QPushButton::clicked, this, [this] { workbench_.chooseWAVFile(open_); });
    auto* picker = new QWidget;
    picker->setObjectName("digitalModePicker");
    picker->setAccessibleName("Digital mode");
    picker->setFixedWidth(170);
    auto* segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    modes_ = new QButtonGroup(this);
    for (DigitalSlotMode mode : {DigitalSlotMode::ft8, DigitalSlotMode::ft4}) {
        auto* segment = new QPushButton(modeText(mode));
        segment->setObjectName(mode == DigitalSlotMode::ft8 ? "modeFT8" : "modeFT4");
        segment->setCheckable(true);
        // Each segment's id is the mode's enum value, so idClicked casts straight back to
        // DigitalSlotMode and redraw looks up the button by mode.
        modes_->addButton(segment, static_cast<int>(mode));
        segments->addWidget(segment);
    }
    connect(modes_, &QButtonGroup::idClicked, this,
            [this](int id) { workbench_.selectWaterfallMode(static_cast<DigitalSlotMode>(id)); });
    controls->addWidget(picker);
    analysing_ = busyIndicator("analysisProgress");
    controls->addWidget(analysing_);
    fileLine_ = PanelText::captionPrimary();
    fileLine_->setObjectName("fileLine");
    fileLine_->setWordWrap(false);
    // Stretch 1 gives the file line the remaining width of the row.
    controls->addWidget(fileLine_, 1);
    layout->addLayout(controls);

    noCycle_ = PanelText::caption();
    noCycle_->setObjectName("noCycleText");
    layout->addWidget(noCycle_);

    cycles_ = new CycleWorkspaceView(wavLayout(), std::move(rowActions));
    connect(cycles_, &CycleWorkspaceView::cycleChosen, this,
            [this](int cycle) { workbench_.selectWaterfallCycle(cycle); });
    connect(cycles_, &CycleWorkspaceView::receiveAudioHzChosen, this,
            [this](double hz) { workbench_.setReceiveAudioHz(hz); });
    caption_ = PanelText::captionPrimary();
    caption_->setObjectName("cycleCaption");
    showFocusFrame(caption_);
    cycles_->captionLines()->addWidget(caption_);
    cycles_->waterfallNotes()->addWidget(
        PanelText::caption("Time runs downward; brighter color means stronger received audio. These "
                           "pixels do not themselves indicate a decoded message."));
    cycles_->waterfallNotes()->addWidget(
        smallNote("Pink dots mark validated message starts at their estimated base "
                  "audio frequencies; a dot at the top may have started before "
                  "this section."));
    waterfallStatus_ = PanelText::caption();
    waterfallStatus_->setObjectName("waterfallStatus");
    cycles_->underWaterfall()->addWidget(waterfallStatus_);
    auto* decodeRow = new QHBoxLayout;
    decode_ = new QPushButton("Decode all cycles");
    decode_->setObjectName("decodeAllCyclesButton");
    // Decodes in the selection's mode, the same mode that redraw checks in the picker.
    connect(decode_, &QPushButton::clicked, this,
            [this] { workbench_.scanWholeRecording(workbench_.selection().mode()); });
    decodeRow->addWidget(decode_);
    working_ = busyIndicator("decodeProgress");
    decodeRow->addWidget(working_);
    scanStatus_ = PanelText::caption();
    scanStatus_->setObjectName("scanStatus");
    showFocusFrame(scanStatus_);
    decodeRow->addWidget(scanStatus_, 1);
    cycles_->underWaterfall()->addLayout(decodeRow);

    messagesHeading_ = PanelText::subheadline();
    messagesHeading_->setObjectName("cycleMessagesHeading");
    cycles_->listHeading()->addWidget(messagesHeading_);
    rxNote_ = smallNote();
    cycles_->listNotes()->addWidget(rxNote_);
    cycles_->listNotes()->addWidget(
        smallNote("Only CRC and parity validated, supported messages are listed. Times "
                  "are positions in this file, not verified UTC receive times."));
    cycles_->listNotes()->addWidget(smallNote("A recovery label identifies messages found after interference "
                                              "subtraction or parity reconstruction; validation does not "
                                              "establish the radio source."));
    layout->addWidget(cycles_);
    // "Decode all cycles" and the card's other lines joined the view after it was built.
    putInScreenOrder(cycles_);
    refresh();
}

void CycleWorkspaceCard::redraw()
{
    const DigitalPageState& s = workbench_.state;
    const DigitalSlotMode mode = workbench_.selection().mode();
    // While a file is analysed the focus waits on the card's heading and comes back to the file button when
    // it is over; Qt would pass it down the Tab chain to another card.
    workFocus_.switchControl(open_, !s.wavAnalysisInProgress, {heading_});
    // The group is exclusive, so checking the selected mode's button unchecks the other one.
    modes_->button(static_cast<int>(mode))->setChecked(true);
    analysing_->setVisible(s.wavAnalysisInProgress);
    fileLine_->setVisible(s.wavSummary.has_value());
    if (s.wavSummary)
        fileLine_->setText(
            QString::asprintf("%s · %.1f s", qPrintable(s.wavFileName), s.wavSummary->durationSeconds));

    const std::optional<double> duration =
        s.wavSummary ? std::optional<double>(s.wavSummary->durationSeconds) : std::nullopt;
    // When cycleCount yields 0, only the note is shown, the view is emptied and nothing else on
    // the card is redrawn.
    const std::int64_t count = CycleWorkspace::cycleCount(duration, mode);
    noCycle_->setVisible(count == 0);
    if (count == 0) {
        noCycle_->setText(CycleWorkspace::noCycleText(s.wavSummary.has_value(), mode));
        cycles_->setContent({});
        return;
    }

    const std::vector<LiveDigitalDecodedCycle>& scanned = s.scannedCycles(mode);
    CycleWorkspaceContent content;
    // One button per cycle; a scanned cycle carries its message count in its label and accessible
    // name, while an unscanned one is passed no count.
    for (std::int64_t i = 0; i < count; ++i) {
        std::optional<std::int64_t> messages;
        if (DigitalCycleMessages::cycleWasScanned(scanned, i))
            messages = CycleWorkspace::cycleMessageCount(scanned, i);
        content.cycles.push_back({CycleWorkspace::cycleButtonLabel(i, messages),
                                  CycleWorkspace::cycleButtonAccessibleName(mode, i, messages),
                                  modeText(mode) + QString::number(i)});
    }
    const std::int64_t cycle = workbench_.selection().cycle();
    content.selectedCycle = cycle;
    content.showsSelectedCycle = true;
    caption_->setText(CycleWorkspace::cycleCaption(mode, cycle, *duration));

    // The view gets a pointer into the page state, or null when there is no waterfall.
    content.waterfall = s.waterfall ? &*s.waterfall : nullptr;
    content.markers = workbench_.waterfallMarkers();
    content.receiveAudioHz = workbench_.selection().receiveAudioHz();
    // The receive frequency is truncated toward zero for speech, so 1500.9 Hz is read out as 1500
    // hertz.
    content.waterfallName =
        QStringLiteral("Audio waterfall for ") + modeText(mode) + QStringLiteral(" cycle ") +
        QString::number(cycle + 1) + QStringLiteral(", 200 to 4000 hertz, ") +
        QString::number(content.markers.size()) +
        QStringLiteral(" decoded message markers; selected receive frequency ") +
        QString::number(static_cast<qint64>(std::trunc(content.receiveAudioHz))) + QStringLiteral(" hertz");
    // The waterfall status line shows only while there is no waterfall to show.
    waterfallStatus_->setVisible(!s.waterfall);
    waterfallStatus_->setText(s.waterfallStatus);

    // scanning covers only the selected mode, counting its scan and its search; anyScan covers
    // both modes.
    const bool scanning =
        s.ofMode(mode, [](const auto& w) { return w.scan.running() || w.search.inProgress; });
    const bool anyScan = s.ft8.scan.running() || s.ft4.scan.running();
    // While a scan runs the focus waits on its status beside the button and comes back when it is over;
    // Qt would pass it down the Tab chain to another card. The focus leaves the status line before an
    // empty text hides it, and moves to it only once it shows the scan's text.
    const bool canDecode = s.wavURL.has_value() && !scanning;
    if (canDecode)
        workFocus_.switchControl(decode_, true, {scanStatus_, caption_});
    PanelText::showText(scanStatus_, s.ofMode(mode, [](const auto& w) { return w.scan.status; }));
    if (!canDecode)
        workFocus_.switchControl(decode_, false, {scanStatus_, caption_});
    // The decode spinner also turns for a waterfall being built, or for a scan of the mode that is
    // not selected.
    working_->setVisible(s.waterfallInProgress || anyScan);

    // Rows are built only for a scanned cycle; otherwise rows, and with them rxRows, stay empty.
    content.scanned = DigitalCycleMessages::cycleWasScanned(scanned, cycle);
    if (content.scanned)
        content.rows = DigitalCycleMessages::cycleRows(scanned[static_cast<std::size_t>(cycle)],
                                                       DigitalCycleMessages::fileTimeLabel);
    const double halfWidth = DigitalModeRules::rxHalfWidthHz(mode);
    // rxRows is the part of the rows that rxSubset keeps around the receive frequency, using the
    // mode's half width.
    content.rxRows = DigitalCycleMessages::rxSubset(content.rows, content.receiveAudioHz, halfWidth);
    messagesHeading_->setText(QStringLiteral("Decoded messages · cycle ") + QString::number(cycle + 1));
    // The note shows the half width truncated to whole hertz.
    rxNote_->setText(QStringLiteral("Rx frequency shows base tones within ±") +
                     QString::number(static_cast<qint64>(halfWidth)) +
                     QStringLiteral(" Hz of the white cursor. Choose a message or move the cursor to retune "
                                    "this local view; the radio is never tuned."));
    // Handed to the view only once every field of content is filled.
    cycles_->setContent(content);
}

} // namespace velmo
