#include "recording/ui/digital_page.h"

#include "recording/digital_recording_workbench.h"
#include "recording/ui/panel_text.h"
#include "recording/ui/wav_analysis_panel.h"
#include "support/ui/page_frame.h"

#include <QVBoxLayout>
#include <algorithm>

namespace velmo
{

DigitalPage::DigitalPage(DigitalRecordingWorkbench& workbench, DigitalPagePanels panels, QWidget* parent)
    : Page(parent), workbench_(workbench), panels_(std::move(panels)), ft8_(workbench), ft4_(workbench)
{
    auto* layout = layout_ = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(
        notice("Digital receive",
               "Choose a Mac audio input and press Start live receive for receive-only FT8/FT4 cycles, "
               "or open a local WAV. Neither action controls or transmits on the radio."));
    if (panels_.live)
        layout->addWidget(panels_.live);
    if (panels_.workspace)
        layout->addWidget(workspaceCard_ = card(panels_.workspace));
    if (panels_.hunt)
        layout->addWidget(card(panels_.hunt));
    if (panels_.reply)
        layout->addWidget(card(panels_.reply));
    analysis_ = new WAVAnalysisPanel(workbench_);
    layout->addWidget(card(analysis_));
    QVBoxLayout* body = analysis_->body();
    body->addWidget(ft8_.check);
    body->addWidget(PanelText::divider());
    body->addWidget(ft4_.check);
    body->addWidget(PanelText::divider());
    body->addWidget(ft4_.search);
    body->addWidget(ft4_.results);
    body->addWidget(PanelText::divider());
    body->addWidget(ft4_.scan);
    body->addWidget(ft4_.symbols);
    body->addWidget(PanelText::divider());
    body->addWidget(ft8_.search);
    body->addWidget(PanelText::divider());
    body->addWidget(ft8_.scan);
    body->addWidget(ft8_.results);
    body->addWidget(ft8_.symbols);
    layout->addStretch(1);
    connect(&workbench_, &DigitalRecordingWorkbench::changed, this, &DigitalPage::refresh);
    refresh();
}

void DigitalPage::orderReceivePanels()
{
    if (!panels_.live || !workspaceCard_)
        return;
    const bool liveFirst = !panels_.liveFirst || panels_.liveFirst();
    const int live = layout_->indexOf(panels_.live);
    const int workspace = layout_->indexOf(workspaceCard_);
    if ((live < workspace) == liveFirst)
        return;
    // Swap the two places.
    const int first = std::min(live, workspace);
    QWidget* later = liveFirst ? static_cast<QWidget*>(panels_.live) : workspaceCard_;
    layout_->removeWidget(later);
    layout_->insertWidget(first, later);
}

void DigitalPage::refresh()
{
    orderReceivePanels();
    for (Page* panel : {panels_.live, panels_.workspace, panels_.hunt, panels_.reply})
        if (panel)
            panel->refresh();
    analysis_->refresh();
    if (!workbench_.state.wavSummary)
        return;
    ft8_.refresh();
    ft4_.refresh();
}

void DigitalPage::disappeared()
{
    workbench_.leavePage();
}

} // namespace velmo
