/*
 * Builds the decoded-cycle workspace: a horizontally scrolling row of cycle buttons above the
 * selected cycle's waterfall, an Rx audio slider and two activity columns. Empty slot layouts are
 * left where the page inserts its own captions and notes. The layout settings fix heights,
 * spacing, accessible names, button styles and whether the Rx row sits inside the waterfall box.
 * setContent receives the full page state each time and pushes it into each part, and user choices
 * leave as the cycleChosen and receiveAudioHzChosen signals.
 */
#include "digital/ui/cycle_workspace_view.h"

#include "digital/ui/panel_text.h"
#include "digital/ui/panel_widgets.h"
#include "digital/ui/receive_waterfall_view.h"
#include "support/ui/accessible_text.h"
#include "support/ui/focus_frame.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/going_away.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>

namespace velmo
{

namespace
{

// The slider works in 10 Hz steps: its range of 20 to 400 covers 200 to 4000 Hz, and step 150
// means 1500 Hz.
constexpr int sliderStepHz = 10;

QVBoxLayout* column(QWidget* owner, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Returns an unparented, empty slot layout with the given spacing, for the caller to add and the
// page to fill.
QVBoxLayout* slot(int spacing)
{
    auto* layout = new QVBoxLayout;
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

CycleWorkspaceView::CycleWorkspaceView(const CycleWorkspaceLayout& layout, CycleMessageActions rowActions,
                                       QWidget* parent)
    : QWidget(parent), layout_(layout)
{
    QVBoxLayout* sections = column(this, layout.sectionSpacing);

    cycleRow_ = new QWidget;
    QVBoxLayout* row = column(cycleRow_, 6);
    aboveCycleButtons_ = slot(6);
    row->addLayout(aboveCycleButtons_);
    auto* scroll = new QScrollArea;
    scroll->setObjectName("cycleButtonRow");
    scroll->setAccessibleName(layout.cycleRowName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* strip = new QWidget;
    cycleButtons_ = new QHBoxLayout(strip);
    cycleButtons_->setContentsMargins(0, 0, 0, 0);
    cycleButtons_->setSpacing(5);
    // The trailing stretch keeps the buttons packed to the left. showCycleButtons inserts before
    // it and counts every item except the last as a button.
    cycleButtons_->addStretch(1);
    scroll->setWidget(strip);
    scroll->setFixedHeight(layout.cycleRowHeight);
    cycleScroll_ = scroll;
    showFocusFrame(scroll);
    row->addWidget(scroll);
    sections->addWidget(cycleRow_);

    selected_ = new QWidget;
    QVBoxLayout* parts = column(selected_, layout.itemSpacing);
    captionLines_ = slot(layout.itemSpacing);
    parts->addLayout(captionLines_);

    waterfallBox_ = new QWidget;
    QVBoxLayout* box = column(waterfallBox_, 6);
    waterfall_ = new ReceiveWaterfallView;
    waterfall_->setObjectName("cycleWaterfall");
    waterfall_->setFixedHeight(layout.waterfallHeight);
    // A release maps x across the shown waterfall's frequency span; when no waterfall is shown,
    // nothing is emitted.
    waterfall_->released = [this](double x, double width) {
        if (const std::optional<WAVWaterfall>& shown = waterfall_->waterfall())
            emit receiveAudioHzChosen(DigitalCycleMessages::receiveAudioHzAt(
                x, width, shown->lowerFrequencyHz, shown->upperFrequencyHz));
    };
    box->addWidget(waterfall_);
    box->addWidget(frequencyAxis());

    auto* rx = new QHBoxLayout;
    rx->addWidget(PanelText::captionPrimary(QStringLiteral("Rx audio")));
    rxSlider_ = new QSlider(Qt::Horizontal);
    rxSlider_->setObjectName("rxSlider");
    rxSlider_->setAccessibleName(layout.rxSliderName);
    rxSlider_->setRange(200 / sliderStepHz, 4000 / sliderStepHz);
    connect(rxSlider_, &QSlider::valueChanged, this,
            [this](int step) { emit receiveAudioHzChosen(static_cast<double>(step * sliderStepHz)); });
    rx->addWidget(rxSlider_, 1);
    rxValue_ = PanelText::captionPrimary();
    rxValue_->setObjectName("rxValue");
    rxValue_->setFixedWidth(78);
    rxValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rx->addWidget(rxValue_);
    // The Rx row goes either inside the waterfall box, where it hides along with the box, or after
    // the box in the selected part.
    if (layout.rxRowWithWaterfall)
        box->addLayout(rx);
    waterfallNotes_ = slot(6);
    box->addLayout(waterfallNotes_);
    parts->addWidget(waterfallBox_);
    if (!layout.rxRowWithWaterfall)
        parts->addLayout(rx);

    underWaterfall_ = slot(layout.itemSpacing);
    parts->addLayout(underWaterfall_);

    auto* lists = new QWidget;
    QVBoxLayout* listParts = column(lists, 8);
    listHeading_ = slot(8);
    listParts->addLayout(listHeading_);
    // Replaces any chooseReceiveFrequency the caller set, so row clicks leave through this view's
    // signal. It is set before the columns copy the actions.
    rowActions.chooseReceiveFrequency = [this](double hz) { emit receiveAudioHzChosen(hz); };
    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    band_ = new CycleActivityColumn(rowActions);
    band_->setObjectName("bandActivityColumn");
    rx_ = new CycleActivityColumn(rowActions);
    rx_->setObjectName("rxFrequencyColumn");
    columns->addWidget(band_, 1, Qt::AlignTop);
    columns->addWidget(rx_, 1, Qt::AlignTop);
    listParts->addLayout(columns);
    listNotes_ = slot(8);
    listParts->addLayout(listNotes_);
    parts->addWidget(lists);
    sections->addWidget(selected_);
}

void CycleWorkspaceView::setContent(const CycleWorkspaceContent& content)
{
    // The view is visible when there are cycles or a selected cycle to show; the button row alone
    // hides when there are no cycles.
    setVisible(!content.cycles.empty() || content.showsSelectedCycle);
    cycleRow_->setVisible(!content.cycles.empty());
    showCycleButtons(content.cycles, content.selectedCycle);

    selected_->setVisible(content.showsSelectedCycle);
    const bool hasWaterfall = content.waterfall != nullptr;
    waterfallBox_->setVisible(hasWaterfall);
    // The waterfall is copied into an optional. The waterfall view returns early when nothing
    // changed, so calling this on every redraw is cheap.
    waterfall_->setContent(hasWaterfall ? std::optional<WAVWaterfall>(*content.waterfall) : std::nullopt,
                           content.receiveAudioHz, content.markers);
    syncAccessibleName(waterfall_, content.waterfallName);
    {
        // Blocks valueChanged so that syncing the slider to the state does not emit
        // receiveAudioHzChosen back to the page.
        const QSignalBlocker block(rxSlider_);
        // Rounds to the nearest step, so 1504 Hz sets step 150; the slider clamps values outside
        // its range.
        rxSlider_->setValue(static_cast<int>(std::lround(content.receiveAudioHz / sliderStepHz)));
    }
    // The label truncates, so 1504.7 Hz reads 1504 Hz while the slider rounds to 1500.
    rxValue_->setText(QString::number(static_cast<qint64>(std::trunc(content.receiveAudioHz))) +
                      QStringLiteral(" Hz"));
    band_->show(QStringLiteral("Band activity (") + QString::number(content.rows.size()) +
                    QStringLiteral(")"),
                content.rows, content.scanned, false);
    rx_->show(QStringLiteral("Rx frequency (") + QString::number(content.rxRows.size()) + QStringLiteral(")"),
              content.rxRows, content.scanned, true);
}

// Returns early when the cycles and the selection are unchanged. Buttons are rebuilt only when the
// ordered keys differ; otherwise only texts, names and styles are refreshed. A kept button is
// given its new position in the cycleIndex property, which its click handler reads, so clicks stay
// correct after cycles shift.
void CycleWorkspaceView::showCycleButtons(const std::vector<CycleButtonText>& cycles, std::int64_t selected)
{
    if (cycles == shownCycles_ && selected == shownSelected_)
        return;
    const bool sameCycles =
        std::equal(cycles.begin(), cycles.end(), shownCycles_.begin(), shownCycles_.end(),
                   [](const CycleButtonText& a, const CycleButtonText& b) { return a.key == b.key; });
    shownCycles_ = cycles;
    shownSelected_ = selected;
    if (!sameCycles) {
        // Each button stays with its cycle; the focus, on a button whose cycle left the row, goes to the
        // page's fallback before the button goes.
        std::multimap<QString, QPushButton*> kept;
        // Collecting by key in a multimap lets each of several buttons with a duplicate key be
        // reused once.
        while (cycleButtons_->count() > 1) {
            QLayoutItem* item = cycleButtons_->takeAt(0);
            if (auto* button = qobject_cast<QPushButton*>(item->widget()))
                kept.emplace(button->property("cycleKey").toString(), button);
            delete item;
        }
        for (std::size_t i = 0; i < cycles.size(); ++i) {
            QPushButton* button = nullptr;
            // The first unused button with this key is reused; otherwise a new button is made, and
            // its key and click handler are set only once.
            if (const auto found = kept.find(cycles[i].key); found != kept.end()) {
                button = found->second;
                kept.erase(found);
            } else {
                button = new QPushButton;
                button->setObjectName("cycleButton");
                button->setProperty("cycleKey", cycles[i].key);
                setFocusItemKey(button, cycles[i].key);
                showFocusFrame(button); // the style sheets draw no focus ring
                connect(button, &QPushButton::clicked, this,
                        [this, button] { emit cycleChosen(button->property("cycleIndex").toInt()); });
            }
            button->setProperty("cycleIndex", static_cast<int>(i));
            cycleButtons_->insertWidget(static_cast<int>(i), button);
            button->show();
            button->raise(); // the reading order follows the row
        }
        // Hidden now and deleted later: the pressed button may be the one whose click led here.
        for (const auto& [key, button] : kept) {
            handFocusOver(button, nullptr, {focusFallback_, cycleScroll_});
            removeLater(button);
        }
        putInScreenOrder(cycleButtons_->parentWidget());
    }
    // Relies on the first cycles.size() layout items being the buttons in cycle order, which holds
    // after either branch above.
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        auto* button = static_cast<QPushButton*>(cycleButtons_->itemAt(static_cast<int>(i))->widget());
        button->setText(cycles[i].label);
        syncAccessibleName(button, cycles[i].accessibleName);
        // A selection outside the button range, such as -1, gives every button the unselected
        // style.
        const bool chosen = static_cast<std::int64_t>(i) == selected;
        button->setStyleSheet(chosen ? layout_.selectedButtonStyle : layout_.otherButtonStyle);
        button->setProperty("selectedCycle", chosen);
    }
}

} // namespace velmo
