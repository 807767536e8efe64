/*
 * Builds and refreshes one mode's manual sync check card: the start and base-tone fields, a check
 * button, a too-short warning, a status line, and a result block with an inspect button. Field
 * edits go to the workbench setters, the check button runs checkSyncCandidate, and inspect passes
 * the stored check result to inspectSymbols. refresh re-reads the mode's workspace and shows the
 * texts held there. It also gates the controls on running work and file length, and writes the
 * result sentence from the last check.
 */
#include "recording/ui/sync_check_card.h"

#include "digital/ui/panel_text.h"
#include "digital/ui/panel_widgets.h"
#include "recording/digital_recording_workbench.h"
#include "recording/ui/mode_card_texts.h"
#include "recording/ui/wav_analysis_panel.h"
#include "support/field_limits.h"
#include "support/ui/bounded_field.h"
#include "support/ui/field_text.h"
#include "support/ui/focus_frame.h"
#include "support/ui/style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo
{

template <typename Mode>
SyncCheckCard<Mode>::SyncCheckCard(DigitalRecordingWorkbench& workbench, QWidget* parent)
    : QWidget(parent), workbench_(workbench)
{
    const ModeCardTexts& t = cardTexts<Mode>();
    // The mode is a compile-time constant, captured by the lambdas below.
    constexpr DigitalSlotMode mode = Mode::protocol.mode;
    QVBoxLayout* layout = panelColumn(this);
    layout->addWidget(PanelText::subheadline(t.checkTitle));
    layout->addWidget(PanelText::caption(t.checkCaption));
    auto* row = new QHBoxLayout;
    start_ = typedField("Start time (seconds)", 155);
    start_->setObjectName(t.startObject);
    base_ = typedField("Base tone (Hz)", 145);
    base_->setObjectName(t.baseObject);
    check_ = new QPushButton(t.checkButton);
    check_->setObjectName(t.checkObject);
    progress_ = smallBusyIndicator();
    row->addWidget(start_);
    row->addWidget(base_);
    row->addWidget(check_);
    row->addWidget(progress_);
    row->addStretch(1);
    layout->addLayout(row);
    tooShort_ = PanelText::caption(t.checkTooShort);
    status_ = PanelText::caption();
    status_->setObjectName(t.checkStatusObject);
    showFocusFrame(status_);
    layout->addWidget(tooShort_);
    layout->addWidget(status_);
    result_ = new QWidget;
    QVBoxLayout* result = panelColumn(result_);
    resultSentence_ = PanelText::captionPrimary();
    resultSentence_->setObjectName(t.checkSentenceObject);
    inspect_ = new QPushButton(t.inspectCheckedButton);
    result->addWidget(resultSentence_);
    result->addWidget(PanelText::caption(t.checkNote));
    result->addWidget(inspect_, 0, Qt::AlignLeft);
    layout->addWidget(result_);

    boundField(start_, FieldLimits::decimalNumber);
    boundField(base_, FieldLimits::decimalNumber);
    bindFieldText(start_, this,
                  [this](const QString& text) { workbench_.setCandidateStartText(mode, text); });
    bindFieldText(base_, this, [this](const QString& text) { workbench_.setBaseFrequencyText(mode, text); });
    connect(check_, &QPushButton::clicked, this, [this] { workbench_.checkSyncCandidate(mode); });
    connect(inspect_, &QPushButton::clicked, this, [this] {
        // The result is read at click time, so a press after the result has been cleared does
        // nothing.
        if (const auto& checked = workbench_.state.workspace<Mode>().check.result)
            workbench_.inspectSymbols(*checked);
    });
}

template <typename Mode> void SyncCheckCard<Mode>::refresh()
{
    const DigitalPageState& s = workbench_.state;
    const ModeWorkspace<Mode>& w = s.workspace<Mode>();
    const bool longEnough = s.holdsTransmission(Mode::protocol.mode);
    // FT8 keeps a check and a search of the same mode apart.
    const bool searchBlocks = Mode::checkAndSearchExclusive && w.search.inProgress;
    showFieldText(start_, w.check.startText);
    showFieldText(base_, w.check.baseText);
    progress_->setVisible(w.check.inProgress);
    // The warning shows only once a file has been summarized; without a summary it stays hidden,
    // even though the check stays disabled.
    tooShort_->setVisible(s.wavSummary && !longEnough);
    PanelText::showText(status_, w.check.status);
    // While a check runs the focus waits on its status line and comes back when it is over; Qt would pass
    // it down the Tab chain to the next card, where the outcome is not heard.
    checkFocus_.switchControl(start_, !w.check.inProgress, {status_});
    checkFocus_.switchControl(base_, !w.check.inProgress, {status_});
    // A check needs a chosen WAV, no check already running, no blocking search, and a file long
    // enough for this mode.
    checkFocus_.switchControl(check_, s.wavURL && !w.check.inProgress && !searchBlocks && longEnough,
                              {status_});
    result_->setVisible(w.check.result.has_value());
    if (!w.check.result)
        return;
    const auto& r = *w.check.result;
    // Zero evaluated symbols means nothing was measured, so the count sentence is replaced by a
    // note in the secondary tone.
    if (r.evaluatedSymbols != 0) {
        // checkSentence is used as a printf format that takes the matching count, the evaluated
        // count, the advantage (0 when absent) and the channel, in that order.
        resultSentence_->setText(QString::asprintf(cardTexts<Mode>().checkSentence.toUtf8().constData(),
                                                   r.matchingSymbols, r.evaluatedSymbols,
                                                   r.meanExpectedAdvantageDB.value_or(0), r.channelNumber));
        // Resets the palette that an earlier "nothing measured" result set to the secondary tone.
        resultSentence_->setPalette(QPalette());
    } else {
        resultSentence_->setText(cardTexts<Mode>().checkNothingMeasured);
        Style::secondary(resultSentence_);
    }
    // Modes that need a measured sync keep inspection off for a result with no evaluated symbols;
    // other modes allow it.
    const bool measured = !Mode::inspectionNeedsMeasuredSync || r.evaluatedSymbols != 0;
    // For exclusive modes, a running search or a running check disables inspection here.
    const bool checkBlocks = Mode::checkAndSearchExclusive && (w.search.inProgress || w.check.inProgress);
    inspect_->setEnabled(s.wavURL && measured && !w.symbols.inProgress && !checkBlocks);
}

template class SyncCheckCard<FT8RecordingMode>;
template class SyncCheckCard<FT4RecordingMode>;

} // namespace velmo
