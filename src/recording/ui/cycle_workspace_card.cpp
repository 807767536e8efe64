#include "recording/ui/cycle_workspace_card.h"

#include "digital/digital_cycle_message.h"
#include "digital/digital_mode_rules.h"
#include "digital/ui/cycle_messages_block.h"
#include "digital/ui/panel_text.h"
#include "digital/ui/panel_widgets.h"
#include "digital/ui/receive_waterfall_view.h"
#include "recording/cycle_workspace.h"
#include "recording/digital_recording_workbench.h"
#include "support/ui/style.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace velmo
{

namespace
{

constexpr int sliderStepHz = 10;

QProgressBar* busyIndicator(const char* name)
{
    auto* bar = new QProgressBar;
    bar->setObjectName(name);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(48, 10);
    return bar;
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

    auto* controls = new QHBoxLayout;
    open_ = new QPushButton("Open audio file…");
    open_->setObjectName("openAudioFileButton");
    controls->addWidget(open_);
    connect(open_, &QPushButton::clicked, this, [this] { workbench_.chooseWAVFile(); });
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
    controls->addWidget(fileLine_, 1);
    layout->addLayout(controls);

    noCycle_ = PanelText::caption();
    noCycle_->setObjectName("noCycleText");
    layout->addWidget(noCycle_);

    cycles_ = new QWidget;
    auto* body = new QVBoxLayout(cycles_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    auto* scroll = new QScrollArea;
    scroll->setObjectName("cycleButtonRow");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* buttonStrip = new QWidget;
    cycleButtons_ = new QHBoxLayout(buttonStrip);
    cycleButtons_->setContentsMargins(0, 0, 0, 0);
    cycleButtons_->setSpacing(5);
    cycleButtons_->addStretch(1);
    scroll->setWidget(buttonStrip);
    scroll->setFixedHeight(buttonStrip->sizeHint().height() + 44);
    body->addWidget(scroll);
    caption_ = PanelText::captionPrimary();
    caption_->setObjectName("cycleCaption");
    body->addWidget(caption_);

    waterfallBox_ = new QWidget;
    auto* box = new QVBoxLayout(waterfallBox_);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(6);
    waterfall_ = new ReceiveWaterfallView;
    waterfall_->setObjectName("cycleWaterfall");
    waterfall_->setFixedHeight(240);
    waterfall_->released = [this](double x, double width) {
        const std::optional<WAVWaterfall>& shown = workbench_.state.waterfall;
        if (shown)
            workbench_.setReceiveAudioHz(DigitalCycleMessages::receiveAudioHzAt(
                x, width, shown->lowerFrequencyHz, shown->upperFrequencyHz));
    };
    box->addWidget(waterfall_);
    auto* axis = new QHBoxLayout;
    const QStringList ticks{"200 Hz", "1 kHz", "2 kHz", "3 kHz", "4 kHz"};
    for (qsizetype i = 0; i < ticks.size(); ++i) {
        if (i > 0)
            axis->addStretch(1);
        QLabel* tick = PanelText::small(ticks[i]);
        Style::secondary(tick);
        axis->addWidget(tick);
    }
    box->addLayout(axis);
    auto* rx = new QHBoxLayout;
    rx->addWidget(PanelText::captionPrimary("Rx audio"));
    rxSlider_ = new QSlider(Qt::Horizontal);
    rxSlider_->setObjectName("rxSlider");
    rxSlider_->setAccessibleName("Selected receive audio frequency");
    rxSlider_->setRange(200 / sliderStepHz, 4000 / sliderStepHz);
    connect(rxSlider_, &QSlider::valueChanged, this,
            [this](int step) { workbench_.setReceiveAudioHz(static_cast<double>(step * sliderStepHz)); });
    rx->addWidget(rxSlider_, 1);
    rxValue_ = PanelText::captionPrimary();
    rxValue_->setObjectName("rxValue");
    rxValue_->setFixedWidth(78);
    rxValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rx->addWidget(rxValue_);
    box->addLayout(rx);
    box->addWidget(
        PanelText::caption("Time runs downward; brighter color means stronger received audio. These "
                           "pixels do not themselves indicate a decoded message."));
    QLabel* dots = PanelText::small("Pink dots mark validated message starts at their estimated base audio "
                                    "frequencies; a dot at the top may have started before this section.");
    Style::secondary(dots);
    box->addWidget(dots);
    body->addWidget(waterfallBox_);
    waterfallStatus_ = PanelText::caption();
    waterfallStatus_->setObjectName("waterfallStatus");
    body->addWidget(waterfallStatus_);

    auto* decodeRow = new QHBoxLayout;
    decode_ = new QPushButton("Decode all cycles");
    decode_->setObjectName("decodeAllCyclesButton");
    connect(decode_, &QPushButton::clicked, this,
            [this] { workbench_.scanWholeRecording(workbench_.selection().mode()); });
    decodeRow->addWidget(decode_);
    working_ = busyIndicator("decodeProgress");
    decodeRow->addWidget(working_);
    scanStatus_ = PanelText::caption();
    scanStatus_->setObjectName("scanStatus");
    decodeRow->addWidget(scanStatus_, 1);
    body->addLayout(decodeRow);

    rowActions.chooseReceiveFrequency = [this](double hz) { workbench_.setReceiveAudioHz(hz); };
    messages_ = new CycleMessagesBlock(std::move(rowActions));
    body->addWidget(messages_);
    layout->addWidget(cycles_);
    refresh();
}

void CycleWorkspaceCard::refresh()
{
    const DigitalPageState& s = workbench_.state;
    const DigitalSlotMode mode = workbench_.selection().mode();
    open_->setEnabled(!s.wavAnalysisInProgress);
    modes_->button(static_cast<int>(mode))->setChecked(true);
    analysing_->setVisible(s.wavAnalysisInProgress);
    fileLine_->setVisible(s.wavSummary.has_value());
    if (s.wavSummary)
        fileLine_->setText(
            QString::asprintf("%s · %.1f s", qPrintable(s.wavFileName), s.wavSummary->durationSeconds));

    const std::optional<double> duration =
        s.wavSummary ? std::optional<double>(s.wavSummary->durationSeconds) : std::nullopt;
    const std::int64_t count = CycleWorkspace::cycleCount(duration, mode);
    noCycle_->setVisible(count == 0);
    cycles_->setVisible(count > 0);
    if (count == 0) {
        noCycle_->setText(CycleWorkspace::noCycleText(s.wavSummary.has_value(), mode));
        return;
    }

    const std::vector<LiveDigitalDecodedCycle>& scanned = s.scannedCycles(mode);
    QStringList labels;
    QStringList names;
    for (std::int64_t i = 0; i < count; ++i) {
        std::optional<std::int64_t> messages;
        if (const LiveDigitalDecodedCycle* c = DigitalCycleMessages::cycleAt(scanned, i))
            messages = static_cast<std::int64_t>(c->messages.size());
        labels << CycleWorkspace::cycleButtonLabel(i, messages);
        names << CycleWorkspace::cycleButtonAccessibleName(mode, i, messages);
    }
    const std::int64_t cycle = workbench_.selection().cycle();
    showCycleButtons(labels, names, static_cast<int>(cycle));
    caption_->setText(CycleWorkspace::cycleCaption(mode, cycle, *duration));

    const std::vector<WaterfallDecodeMarker> markers = workbench_.waterfallMarkers();
    const double rxHz = workbench_.selection().receiveAudioHz();
    waterfallBox_->setVisible(s.waterfall.has_value());
    waterfallStatus_->setVisible(!s.waterfall);
    waterfallStatus_->setText(s.waterfallStatus);
    waterfall_->setContent(s.waterfall, rxHz, markers);
    const QString wholeRx = QString::number(static_cast<qint64>(std::trunc(rxHz)));
    waterfall_->setAccessibleName(QStringLiteral("Audio waterfall for ") + modeText(mode) +
                                  QStringLiteral(" cycle ") + QString::number(cycle + 1) +
                                  QStringLiteral(", 200 to 4000 hertz, ") + QString::number(markers.size()) +
                                  QStringLiteral(" decoded message markers; selected receive frequency ") +
                                  wholeRx + QStringLiteral(" hertz"));
    {
        const QSignalBlocker block(rxSlider_);
        rxSlider_->setValue(static_cast<int>(std::lround(rxHz / sliderStepHz)));
    }
    rxValue_->setText(wholeRx + QStringLiteral(" Hz"));

    const bool scanning =
        s.ofMode(mode, [](const auto& w) { return w.scan.running() || w.search.inProgress; });
    const bool anyScan = s.ft8.scan.running() || s.ft4.scan.running();
    decode_->setEnabled(s.wavURL.has_value() && !scanning);
    working_->setVisible(s.waterfallInProgress || anyScan);
    PanelText::showText(scanStatus_, s.ofMode(mode, [](const auto& w) { return w.scan.status; }));

    const LiveDigitalDecodedCycle* shown = DigitalCycleMessages::cycleAt(scanned, cycle);
    std::vector<DigitalCycleMessage> rows;
    if (shown)
        rows = DigitalCycleMessages::cycleRows(*shown, DigitalCycleMessages::fileTimeLabel);
    const double halfWidth = DigitalModeRules::rxHalfWidthHz(mode);
    messages_->show(cycle, rows, DigitalCycleMessages::rxSubset(rows, rxHz, halfWidth), halfWidth,
                    shown != nullptr);
}

void CycleWorkspaceCard::showCycleButtons(const QStringList& labels, const QStringList& accessibleNames,
                                          int selected)
{
    if (labels == shownLabels_ && selected == shownSelected_)
        return;
    const bool sameCount = labels.size() == shownLabels_.size();
    shownLabels_ = labels;
    shownSelected_ = selected;
    if (!sameCount) {
        while (cycleButtons_->count() > 1) {
            QLayoutItem* item = cycleButtons_->takeAt(0);
            if (QWidget* widget = item->widget()) {
                widget->hide();
                widget->deleteLater();
            }
            delete item;
        }
        for (qsizetype i = 0; i < labels.size(); ++i) {
            auto* button = new QPushButton;
            button->setObjectName("cycleButton");
            connect(button, &QPushButton::clicked, this,
                    [this, i] { workbench_.selectWaterfallCycle(static_cast<int>(i)); });
            cycleButtons_->insertWidget(static_cast<int>(i), button);
        }
    }
    for (qsizetype i = 0; i < labels.size(); ++i) {
        auto* button = static_cast<QPushButton*>(cycleButtons_->itemAt(static_cast<int>(i))->widget());
        button->setText(labels[i]);
        button->setAccessibleName(accessibleNames[i]);
        const bool chosen = i == selected;
        button->setStyleSheet(
            chosen ? QStringLiteral("QPushButton { color: palette(highlight); font-weight: 600; }")
                   : QStringLiteral("QPushButton { color: palette(mid); }"));
        button->setProperty("selectedCycle", chosen);
    }
}

} // namespace velmo
