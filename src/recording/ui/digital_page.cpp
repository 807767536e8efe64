#include "recording/ui/digital_page.h"

#include "recording/digital_recording_workbench.h"
#include "recording/ui/cycle_waterfall_card.h"
#include "recording/ui/ft4_manual_cards.h"
#include "recording/ui/ft8_manual_cards.h"
#include "recording/ui/panel_text.h"
#include "recording/ui/scan_section.h"
#include "recording/ui/wav_analysis_panel.h"
#include "support/ui/page_frame.h"

#include <QVBoxLayout>

namespace velmo
{

DigitalPage::DigitalPage(DigitalRecordingWorkbench& workbench, QWidget* parent)
    : Page(parent), workbench_(workbench)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(
        notice("Digital receive",
               "Choose a Mac audio input and press Start live receive for receive-only FT8/FT4 cycles, "
               "or open a local WAV. Neither action controls or transmits on the radio."));
    waterfall_ = new CycleWaterfallCard(workbench_);
    waterfallCard_ = card(waterfall_);
    layout->addWidget(waterfallCard_);
    analysis_ = new WAVAnalysisPanel(workbench_);
    layout->addWidget(card(analysis_));
    QVBoxLayout* body = analysis_->body();
    ft8Check_ = new FT8SyncCheckCard(workbench_);
    ft4Check_ = new FT4SyncCheckCard(workbench_);
    ft4Search_ = new FT4SearchCard(workbench_);
    ft4Symbols_ = new FT4SymbolSection(workbench_);
    ft8Search_ = new FT8SegmentSearchCard(workbench_);
    ft8Results_ = new FT8SearchResults(workbench_);
    ft8Symbols_ = new FT8SymbolSection(workbench_);
    ft4Scan_ = new WholeFileScanSection(workbench_, true);
    ft8Scan_ = new WholeFileScanSection(workbench_, false);
    body->addWidget(ft8Check_);
    body->addWidget(PanelText::divider());
    body->addWidget(ft4Check_);
    body->addWidget(PanelText::divider());
    body->addWidget(ft4Search_);
    body->addWidget(ft4Scan_);
    body->addWidget(ft4Symbols_);
    body->addWidget(PanelText::divider());
    body->addWidget(ft8Search_);
    body->addWidget(PanelText::divider());
    body->addWidget(ft8Scan_);
    body->addWidget(ft8Results_);
    body->addWidget(ft8Symbols_);
    layout->addStretch(1);
    connect(&workbench_, &DigitalRecordingWorkbench::changed, this, &DigitalPage::refresh);
    refresh();
}

void DigitalPage::refresh()
{
    waterfallCard_->setVisible(workbench_.state.wavURL.has_value());
    waterfall_->refresh();
    analysis_->refresh();
    if (!workbench_.state.wavSummary)
        return;
    ft8Check_->refresh();
    ft4Check_->refresh();
    ft4Search_->refresh();
    ft4Scan_->refresh();
    ft4Symbols_->refresh();
    ft8Search_->refresh();
    ft8Scan_->refresh();
    ft8Results_->refresh();
    ft8Symbols_->refresh();
}

void DigitalPage::disappeared()
{
    workbench_.leavePage();
}

} // namespace velmo
