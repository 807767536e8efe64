/*
 * Shows the waterfall of the selected WAV cycle under a title and a status line. The constructor
 * only lays out the three widgets. Each refresh rewrites all of them from the workbench state:
 * mode, cycle, status, waterfall, the mode's typed base frequency and the workbench's markers.
 */
#include "recording/ui/cycle_waterfall_card.h"

#include "recording/digital_recording_workbench.h"
#include "recording/typed_number.h"
#include "recording/ui/analysis_views.h"
#include "recording/ui/panel_text.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmo
{

CycleWaterfallCard::CycleWaterfallCard(DigitalRecordingWorkbench& workbench, QWidget* parent)
    : QWidget(parent), workbench_(workbench)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    title_ = PanelText::subheadline();
    status_ = PanelText::caption();
    status_->setObjectName("waterfallStatus");
    view_ = new WAVWaterfallView;
    view_->setObjectName("cycleWaterfall");
    view_->setFixedHeight(160);
    view_->setAccessibleName("Audio waterfall of the selected WAV cycle, 200 to 4000 hertz, time downward");
    layout->addWidget(title_);
    layout->addWidget(status_);
    layout->addWidget(view_);
}

void CycleWaterfallCard::refresh()
{
    const DigitalPageState& s = workbench_.state;
    const DigitalSlotMode mode = s.waterfallMode;
    const bool ft8 = mode == DigitalSlotMode::ft8;
    title_->setText(QString::asprintf("%s waterfall · WAV cycle %d",
                                      ft8 ? FT8RecordingMode::texts.name : FT4RecordingMode::texts.name,
                                      s.waterfallCycle + 1));
    PanelText::showText(status_, s.waterfallStatus);
    view_->setVisible(s.waterfall.has_value());
    const QString& baseText = ft8 ? s.ft8.check.baseText : s.ft4.check.baseText;
    // The view is hidden when there is no waterfall, but still receives its content; base text
    // that does not parse as a number falls back to 1000.
    view_->setContent(s.waterfall, parseTypedNumber(baseText).value_or(1000), workbench_.waterfallMarkers());
}

} // namespace velmo
