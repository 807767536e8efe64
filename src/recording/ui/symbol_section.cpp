/*
 * Shows a mode's raw symbol inspection: a busy indicator, a status line, and a collapsible group
 * filled with the lines from Mode::detailLines. The constructor lays these out once. refresh
 * updates visibility and status on every call. It rebuilds the group's labels only when the
 * inspection's generation or its presence changes, and it tracks that pair in shown_.
 */
#include "recording/ui/symbol_section.h"

#include "digital/ui/panel_text.h"
#include "digital/ui/panel_widgets.h"
#include "recording/digital_recording_workbench.h"
#include "recording/symbol_detail_lines.h"
#include "recording/ui/mode_card_texts.h"
#include "recording/ui/wav_analysis_panel.h"
#include "support/ui/style.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace velmo
{

namespace
{

// The lines of a raw symbol detail view as labels.
void addDetailLines(QVBoxLayout* layout, const std::vector<DetailLine>& lines)
{
    // Each line takes its font from monospaced and its color from its tone; the primary tone keeps
    // the default color.
    for (const DetailLine& line : lines) {
        QLabel* label =
            line.monospaced ? PanelText::monospaced(line.text) : PanelText::captionPrimary(line.text);
        switch (line.tone) {
        case DetailLine::Tone::primary:
            break;
        case DetailLine::Tone::secondary:
            Style::secondary(label);
            break;
        case DetailLine::Tone::green:
            Style::colored(label, PanelText::green());
            break;
        case DetailLine::Tone::orange:
            Style::colored(label, Style::orange());
            break;
        }
        // Only lines marked as selectable can have their text selected.
        if (line.selectable)
            PanelText::setSelectable(label);
        layout->addWidget(label);
    }
}

} // namespace

template <typename Mode>
SymbolSection<Mode>::SymbolSection(DigitalRecordingWorkbench& workbench, QWidget* parent)
    : QWidget(parent), workbench_(workbench)
{
    const ModeCardTexts& t = cardTexts<Mode>();
    QVBoxLayout* layout = panelColumn(this);
    progress_ = smallBusyIndicator();
    status_ = PanelText::caption();
    status_->setObjectName(t.symbolStatusObject);
    group_ = new DisclosureGroup;
    group_->setTitle(t.symbolGroupTitle);
    // The divider that separates this section from the scan above shows only with the section.
    if (t.symbolsUnderDivider)
        layout->addWidget(PanelText::divider());
    layout->addWidget(progress_);
    layout->addWidget(status_);
    layout->addWidget(group_);
}

template <typename Mode> void SymbolSection<Mode>::refresh()
{
    const SymbolInspection<Mode>& symbols = workbench_.state.workspace<Mode>().symbols;
    // Only a section placed under a divider hides itself while there is nothing to show, so the
    // divider disappears along with it.
    if (cardTexts<Mode>().symbolsUnderDivider)
        setVisible(symbols.inProgress || !symbols.status.isEmpty() || symbols.inspection);
    progress_->setVisible(symbols.inProgress);
    PanelText::showText(status_, symbols.status);
    group_->setVisible(symbols.inspection.has_value());
    // The lines change only with a new inspection, not on the page's other redraws.
    const std::pair<std::int64_t, bool> shown{symbols.generation, symbols.inspection.has_value()};
    if (shown == shown_)
        return;
    shown_ = shown;
    clearLayout(group_->content());
    // With no inspection the group is emptied and closed, so the next inspection's lines start out
    // collapsed.
    if (!symbols.inspection) {
        group_->setOpen(false);
        return;
    }
    addDetailLines(group_->content(), Mode::detailLines(*symbols.inspection));
}

// These are the only instantiations, so only these two modes can use the section.
template class SymbolSection<FT8RecordingMode>;
template class SymbolSection<FT4RecordingMode>;

} // namespace velmo
