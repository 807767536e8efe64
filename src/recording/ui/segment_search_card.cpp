/*
 * Builds and updates each mode's segment search card and the results list beneath it. The card's
 * constructor creates the segment field, the search button, a busy indicator and the status line.
 * Its refresh reads the mode's workspace and enables, disables or shows them, and keeps the focus
 * on the status line while a search runs. SearchResults wraps each mode's own fill in a
 * FocusKeeper, so a focused row control gets the focus back after the rebuild. searchRowControl
 * tags controls with a start-and-frequency key for that lookup. Both templates are instantiated
 * here for FT8 and FT4 only.
 */
#include "recording/ui/segment_search_card.h"

#include "digital/ui/panel_text.h"
#include "digital/ui/panel_widgets.h"
#include "recording/digital_recording_workbench.h"
#include "recording/ui/mode_card_texts.h"
#include "recording/ui/wav_analysis_panel.h"
#include "support/field_limits.h"
#include "support/ui/accessible_action_button.h"
#include "support/ui/bounded_field.h"
#include "support/ui/field_text.h"
#include "support/ui/focus_frame.h"
#include "support/ui/focus_keeper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

namespace velmo
{

template <typename Mode>
SegmentSearchCard<Mode>::SegmentSearchCard(DigitalRecordingWorkbench& workbench, QWidget* parent)
    : QWidget(parent), workbench_(workbench)
{
    const ModeCardTexts& t = cardTexts<Mode>();
    QVBoxLayout* layout = panelColumn(this);
    layout->addWidget(PanelText::subheadline(t.searchTitle));
    layout->addWidget(PanelText::caption(t.searchCaption));
    auto* row = new QHBoxLayout;
    segment_ = typedField("Segment start (seconds)", 180);
    segment_->setObjectName(t.segmentObject);
    // The button starts disabled, and refresh decides whether a search can run.
    search_ = new AccessibleActionButton(t.searchButton, t.searchDescription, false,
                                         [this] { workbench_.searchSyncCandidates(Mode::protocol.mode); });
    search_->setObjectName(t.searchObject);
    progress_ = smallBusyIndicator();
    row->addWidget(segment_);
    row->addWidget(search_);
    row->addWidget(progress_);
    row->addStretch(1);
    layout->addLayout(row);
    status_ = PanelText::caption();
    status_->setObjectName(t.searchStatusObject);
    showFocusFrame(status_);
    layout->addWidget(status_);
    boundField(segment_, FieldLimits::decimalNumber);
    // Edits go to the workbench, and refresh shows the text stored there back in the field.
    bindFieldText(segment_, this, [this](const QString& text) {
        workbench_.setSearchSegmentText(Mode::protocol.mode, text);
    });
}

template <typename Mode> void SegmentSearchCard<Mode>::refresh()
{
    const DigitalPageState& s = workbench_.state;
    const ModeWorkspace<Mode>& w = s.workspace<Mode>();
    const ModeCardTexts& t = cardTexts<Mode>();
    // For modes whose check and search exclude each other, a running check disables the search.
    const bool checkBlocks = Mode::checkAndSearchExclusive && w.check.inProgress;
    showFieldText(segment_, w.search.segmentText);
    // A search needs a chosen WAV, no search already running, no blocking check, and a file long
    // enough to hold a transmission of this mode.
    const bool canSearch =
        s.wavURL && !w.search.inProgress && !checkBlocks && s.holdsTransmission(Mode::protocol.mode);
    // While a search runs the focus waits on its status line and comes back to the button when it is
    // over; Qt would pass it down the Tab chain to another card.
    PanelText::showText(status_, w.search.status);
    searchFocus_.switchControl(segment_, !w.search.inProgress, {status_});
    searchFocus_.switchControl(search_, canSearch, {status_});
    // The button's text, description, enabled state and action are all set again on every refresh.
    search_->configure(t.searchButton, t.searchDescription, canSearch,
                       [this] { workbench_.searchSyncCandidates(Mode::protocol.mode); });
    progress_->setVisible(w.search.inProgress);
}

template <typename Mode> QWidget* SegmentSearchCard<Mode>::searchButton() const
{
    return search_;
}

template <typename Mode>
SearchResults<Mode>::SearchResults(DigitalRecordingWorkbench& workbench, QWidget* parent)
    : QWidget(parent), workbench_(workbench)
{
    rows_ = panelColumn(this);
}

template <typename Mode> void SearchResults<Mode>::refresh()
{
    // The keeper is created before fill, so it can note the focused control before the rows are
    // rebuilt. settle then tries the control with the same key in this widget, and otherwise the
    // fallback.
    const FocusKeeper focus(this);
    fill();
    focus.settle({focus.sameItemIn(this), focusFallback_});
}

QWidget* searchRowControl(QWidget* control, double startSeconds, double frequencyHz)
{
    // For example, a start of 12.5 s and 1500 Hz give the key "12.500 s 1500.0 Hz", and rows whose
    // rounded values are equal share a key.
    setFocusItemKey(control, QString::asprintf("%.3f s %.1f Hz", startSeconds, frequencyHz));
    return control;
}

// The template definitions live only in this file, so these explicit instantiations are the only
// modes the card and the results list can be used with.
template class SegmentSearchCard<FT8RecordingMode>;
template class SegmentSearchCard<FT4RecordingMode>;
template class SearchResults<FT8RecordingMode>;
template class SearchResults<FT4RecordingMode>;

} // namespace velmo
