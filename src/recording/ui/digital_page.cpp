/*
 * Builds the FT8 / FT4 page as one vertical column and keeps it in step with the workbench, since
 * every workbench change re-runs refresh. Redraw moves the live panel if needed, runs the other
 * subsystems' refresh handler, and refreshes the WAV analysis panel. Once a WAV summary exists, it
 * also refreshes each mode's cards. The mode cards go into the analysis panel's body rather than
 * the page layout, so they share that one card.
 */
#include "recording/ui/digital_page.h"

#include "digital/ui/panel_text.h"
#include "recording/digital_recording_workbench.h"
#include "recording/ui/wav_analysis_panel.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/page_frame.h"

#include <QVBoxLayout>

namespace velmo
{

DigitalPage::DigitalPage(DigitalRecordingWorkbench& workbench, DigitalPageCards cards, QWidget* parent)
    : Page(parent), workbench_(workbench), cards_(std::move(cards)), ft8_(workbench), ft4_(workbench)
{
    auto* layout = new QVBoxLayout(this);
    layout_ = layout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(
        notice("Digital receive",
               "Choose a Mac audio input and press Start live receive for receive-only FT8/FT4 cycles, "
               "or open a local WAV. Neither action controls or transmits on the radio."));
    // Each optional card is skipped when it is null or empty, so the layout holds only the widgets
    // that were supplied.
    if (cards_.workspace)
        layout->addWidget(workspaceCard_ = card(cards_.workspace));
    if (cards_.livePanel)
        layout->addWidget(cards_.livePanel);
    for (QWidget* card : cards_.beforeWAVInspection)
        layout->addWidget(card);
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

void DigitalPage::placeLivePanel()
{
    if (!cards_.livePanel || !workspaceCard_)
        return;
    // An empty livePanelAbove handler counts as false, which places the live panel below the
    // workspace.
    const bool above = cards_.livePanelAbove && cards_.livePanelAbove();
    // Nothing moves when the current order already matches, so the Tab chain is rebuilt only after
    // a real move.
    if ((layout_->indexOf(cards_.livePanel) < layout_->indexOf(workspaceCard_)) == above)
        return;
    layout_->removeWidget(cards_.livePanel);
    // The workspace index is read again after the removal. With notice 0, live panel 1 and
    // workspace 2, removing the panel puts the workspace at 1, and inserting at 2 then puts the
    // panel just below it.
    const int workspace = layout_->indexOf(workspaceCard_);
    layout_->insertWidget(above ? workspace : workspace + 1, cards_.livePanel);
    // A widget moved in its layout keeps its place in the Tab chain.
    putInScreenOrder(this);
}

void DigitalPage::redraw()
{
    placeLivePanel();
    if (cards_.refresh)
        cards_.refresh();
    analysis_->refresh();
    // Without a WAV summary the mode cards keep what they last drew.
    if (!workbench_.state.wavSummary)
        return;
    ft8_.refresh();
    ft4_.refresh();
}

void DigitalPage::appeared()
{
    if (cards_.appear)
        cards_.appear();
}

void DigitalPage::disappeared()
{
    // The workbench's leave handler runs before the cards' own leave handler.
    workbench_.leavePage();
    if (cards_.leave)
        cards_.leave();
}

} // namespace velmo
