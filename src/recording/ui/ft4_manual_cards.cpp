/*
 * Builds the FT4 cards of the local WAV workbench: a manual sync check at a typed start and base
 * tone, a segment search that lists validated messages and timing candidates, and the raw symbol
 * inspection. The cards keep no state of their own. Edits and clicks go straight to the workbench,
 * and refresh redraws every widget from the workbench state. That way the fields show the stored
 * text back and the buttons enable from its in-progress flags. The search and symbol cards rebuild
 * their rows on every refresh.
 */
#include "recording/ui/ft4_manual_cards.h"

#include "ft8/sync/ft4_sync_analyzer.h"
#include "recording/digital_recording_workbench.h"
#include "recording/symbol_detail_lines.h"
#include "recording/ui/panel_text.h"
#include "recording/ui/panel_widgets.h"
#include "recording/ui/wav_analysis_panel.h"
#include "support/ui/accessible_action_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo
{

namespace
{
// Shared column layout installed on owner, with no margins and 8-pixel spacing.
QVBoxLayout* column(QWidget* owner)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return layout;
}

// False when no WAV summary exists, so FT4 actions stay disabled until the file has a summary;
// true once the duration reaches FT4SyncAnalyzer::totalSeconds or more.
bool longEnough(const DigitalPageState& s)
{
    return s.wavSummary && s.wavSummary->durationSeconds >= FT4SyncAnalyzer::totalSeconds;
}
} // namespace

FT4SyncCheckCard::FT4SyncCheckCard(DigitalRecordingWorkbench& workbench, QWidget* parent)
    : QWidget(parent), workbench_(workbench)
{
    QVBoxLayout* layout = column(this);
    layout->addWidget(PanelText::subheadline("FT4 synchronization candidate"));
    layout->addWidget(PanelText::caption("Enter an approximate start and lowest of four audio tones. This "
                                         "checks the four published Costas arrays in "
                                         "the local WAV; inspect a candidate to validate its payload."));
    auto* row = new QHBoxLayout;
    start_ = typedField("Start time (seconds)", 155);
    start_->setObjectName("ft4CandidateStart");
    base_ = typedField("Base tone (Hz)", 145);
    base_->setObjectName("ft4BaseFrequency");
    check_ = new QPushButton("Check FT4 sync pattern");
    check_->setObjectName("checkFT4Sync");
    progress_ = smallBusyIndicator();
    row->addWidget(start_);
    row->addWidget(base_);
    row->addWidget(check_);
    row->addWidget(progress_);
    row->addStretch(1);
    layout->addLayout(row);
    tooShort_ = PanelText::caption("At least 5.04 seconds of audio are needed for this check.");
    status_ = PanelText::caption();
    status_->setObjectName("ft4SyncStatus");
    layout->addWidget(tooShort_);
    layout->addWidget(status_);
    result_ = new QWidget;
    QVBoxLayout* result = column(result_);
    resultSentence_ = PanelText::captionPrimary();
    inspect_ = new QPushButton("Inspect 87 raw FT4 symbols");
    result->addWidget(resultSentence_);
    result->addWidget(
        PanelText::caption("A timing pattern is only a candidate. Inspect its symbols to check CRC and "
                           "parity before showing supported message text."));
    result->addWidget(inspect_, 0, Qt::AlignLeft);
    layout->addWidget(result_);

    // Each edit is stored as text in the workbench, and refresh writes the stored text back into
    // the field.
    connect(start_, &QLineEdit::textEdited, this,
            [this](const QString& t) { workbench_.setFT4CandidateStartText(t); });
    connect(base_, &QLineEdit::textEdited, this,
            [this](const QString& t) { workbench_.setFT4BaseFrequencyText(t); });
    connect(check_, &QPushButton::clicked, this, [this] { workbench_.checkFT4SyncCandidate(); });
    // The result is read at click time, and the click does nothing if the workbench holds no sync
    // result then.
    connect(inspect_, &QPushButton::clicked, this, [this] {
        if (workbench_.state.ft4SyncResult)
            workbench_.inspectFT4Symbols(*workbench_.state.ft4SyncResult);
    });
}

void FT4SyncCheckCard::refresh()
{
    const DigitalPageState& s = workbench_.state;
    showFieldText(start_, s.ft4CandidateStartText);
    showFieldText(base_, s.ft4BaseFrequencyText);
    // The fields lock while a check runs, so the typed position cannot change under it.
    start_->setEnabled(!s.ft4SyncInProgress);
    base_->setEnabled(!s.ft4SyncInProgress);
    // The check needs an open WAV, no check already running, and enough audio.
    check_->setEnabled(s.wavURL && !s.ft4SyncInProgress && longEnough(s));
    progress_->setVisible(s.ft4SyncInProgress);
    // The too-short note shows only once a summary exists; before that the button is disabled
    // without the note.
    tooShort_->setVisible(s.wavSummary && !longEnough(s));
    PanelText::showText(status_, s.ft4SyncStatus);
    // With no result the whole block hides, and the early return skips the sentence and the
    // Inspect button.
    result_->setVisible(s.ft4SyncResult.has_value());
    if (!s.ft4SyncResult)
        return;
    const FT4SyncResult& r = *s.ft4SyncResult;
    // Zero evaluated symbols means no tone could be measured, so a dimmed note replaces the count
    // sentence.
    if (r.evaluatedSymbols != 0) {
        // A missing mean advantage prints as 0.0 dB.
        resultSentence_->setText(QString::asprintf(
            "Expected tone strongest in %d of %d measurable FT4 sync symbols (16 "
            "total). Mean advantage: %.1f dB. Channel %d.",
            r.matchingSymbols, r.evaluatedSymbols, r.meanExpectedAdvantageDB.value_or(0), r.channelNumber));
        // Resets the palette, so a sentence dimmed by an earlier zero-symbol result goes back to
        // the primary colour.
        resultSentence_->setPalette(QPalette());
    } else {
        resultSentence_->setText(
            "No measurable audio was found at the four entered tones in the 16 FT4 sync positions.");
        PanelText::setSecondary(resultSentence_);
    }
    // Inspecting also needs at least one measured symbol, and it waits while a symbol inspection
    // runs.
    inspect_->setEnabled(s.wavURL && r.evaluatedSymbols != 0 && !s.ft4SymbolInProgress);
}

FT4SearchCard::FT4SearchCard(DigitalRecordingWorkbench& workbench, QWidget* parent)
    : QWidget(parent), workbench_(workbench)
{
    QVBoxLayout* layout = column(this);
    layout->addWidget(PanelText::subheadline("Search FT4 sync candidates"));
    layout->addWidget(
        PanelText::caption("Search up to 7.5 seconds of this WAV. At most 24 FT4 positions are checked; "
                           "readable messages require CRC and parity validation."));
    auto* row = new QHBoxLayout;
    segment_ = typedField("Segment start (seconds)", 180);
    segment_->setObjectName("ft4SearchSegment");
    // Created disabled; refresh reconfigures the same label and action with the real enabled
    // state.
    search_ = new AccessibleActionButton("Search and decode FT4",
                                         "Search the selected local WAV segment for FT4 messages", false,
                                         [this] { workbench_.searchFT4SyncCandidates(); });
    search_->setObjectName("searchFT4");
    progress_ = smallBusyIndicator();
    row->addWidget(segment_);
    row->addWidget(search_);
    row->addWidget(progress_);
    row->addStretch(1);
    layout->addLayout(row);
    status_ = PanelText::caption();
    status_->setObjectName("ft4SearchStatus");
    layout->addWidget(status_);
    // The rows sit in their own column, so refresh can clear and refill just the results.
    auto* rows = new QWidget;
    rows_ = column(rows);
    layout->addWidget(rows);
    layout->addWidget(PanelText::divider());
    connect(segment_, &QLineEdit::textEdited, this,
            [this](const QString& t) { workbench_.setFT4SearchSegmentText(t); });
}

void FT4SearchCard::refresh()
{
    const DigitalPageState& s = workbench_.state;
    showFieldText(segment_, s.ft4SearchSegmentText);
    segment_->setEnabled(!s.ft4SearchInProgress);
    search_->configure("Search and decode FT4", "Search the selected local WAV segment for FT4 messages",
                       s.wavURL && !s.ft4SearchInProgress && longEnough(s),
                       [this] { workbench_.searchFT4SyncCandidates(); });
    progress_->setVisible(s.ft4SearchInProgress);
    PanelText::showText(status_, s.ft4SearchStatus);
    // Rows are cleared on every refresh, and without a search summary only the status remains.
    clearLayout(rows_);
    if (!s.ft4SearchSummary)
        return;
    const FT4SyncSearchSummary& summary = *s.ft4SearchSummary;
    // An empty candidate list ends the results with a caveat, and no batch summary is drawn.
    if (summary.candidates.empty()) {
        rows_->addWidget(
            PanelText::caption("No FT4 position passed the preliminary pattern filter in this segment. "
                               "This does not establish that FT4 is absent."));
        return;
    }
    // The validated-message part appears only once the batch of inspections exists, while the raw
    // timing candidates below are listed either way.
    if (s.ft4BatchSummary) {
        const FT4CandidateBatchSummary& batch = *s.ft4BatchSummary;
        // readableMessages is computed once and reused for both the count and the rows.
        const std::vector<FT4ValidatedCandidate> readable = batch.readableMessages();
        rows_->addWidget(PanelText::caption(QString("%1 readable message(s) from %2 timing position(s); %3 "
                                                    "CRC/parity-valid codeword(s), including %4 "
                                                    "corrected and %5 with adjusted audio estimates.")
                                                .arg(readable.size())
                                                .arg(batch.inspectedCount)
                                                .arg(batch.validated.size())
                                                .arg(batch.correctedCount())
                                                .arg(batch.refinedCount())));
        // Failures show in orange, and only when at least one position failed.
        if (batch.readFailureCount > 0) {
            QLabel* failures = PanelText::captionPrimary(QString::number(batch.readFailureCount) +
                                                         " position(s) could not be read.");
            PanelText::setColour(failures, PanelText::orange());
            rows_->addWidget(failures);
        }
        for (const FT4ValidatedCandidate& c : readable) {
            auto* row = new QHBoxLayout;
            const FT8MessageUnpackResult& message = *c.message();
            const QString text = QString::fromStdString(message.text.value_or(""));
            // Telemetry payloads get a prefix, so their hex text is not read as a message.
            const QString prefix =
                message.status == FT8MessageUnpackStatus::telemetry ? "Telemetry hex: " : "";
            QLabel* label = PanelText::captionPrimary(
                QString::asprintf("%.1f Hz · ", c.sync.baseFrequencyHz) + prefix + text);
            PanelText::setSelectable(label);
            row->addWidget(label);
            // Each badge appears only when its flag is true. A candidate accepted after correction
            // but not refined gets just "corrected".
            for (const auto& [shown, badge] : {std::pair{c.inspection.acceptedAfterCorrection(), "corrected"},
                                               std::pair{c.wasRefined(), "timing/frequency refined"}}) {
                if (!shown)
                    continue;
                QLabel* note = PanelText::small(badge);
                PanelText::setSecondary(note);
                row->addWidget(note);
            }
            row->addStretch(1);
            // The sync result is copied into the button's action, so each row inspects its own
            // position even after the state is rebuilt.
            const FT4SyncResult sync = c.sync;
            // A validated codeword with no text gets a generic name in the accessible description.
            const QString name = message.text ? text : QString("validated codeword");
            // Message Inspect buttons are disabled while a symbol inspection runs.
            row->addWidget(new AccessibleActionButton(
                QString::asprintf("Inspect FT4 at %.2f s", sync.startSeconds),
                QString::asprintf("Inspect FT4 message %s at %.3f seconds and %.1f hertz",
                                  name.toUtf8().constData(), sync.startSeconds, sync.baseFrequencyHz),
                !s.ft4SymbolInProgress, [this, sync] { workbench_.inspectFT4Symbols(sync); }));
            rows_->addLayout(row);
        }
    }
    // Every timing candidate gets a line with its start, base tone, matching and evaluated sync
    // tones, mean advantage and channel. Each line is followed by its own Inspect button, which
    // captures the candidate by value.
    for (const FT4SyncResult& candidate : summary.candidates) {
        QLabel* text = PanelText::captionPrimary(QString::asprintf(
            "%.3f s · %.1f Hz · %d/%d sync tones · %.1f dB · channel %d", candidate.startSeconds,
            candidate.baseFrequencyHz, candidate.matchingSymbols, candidate.evaluatedSymbols,
            candidate.meanExpectedAdvantageDB.value_or(0), candidate.channelNumber));
        PanelText::setSelectable(text);
        rows_->addWidget(text);
        rows_->addWidget(new AccessibleActionButton(
                             QString::asprintf("Inspect FT4 at %.2f s", candidate.startSeconds),
                             QString::asprintf("Inspect FT4 timing candidate at %.3f seconds and %.1f hertz",
                                               candidate.startSeconds, candidate.baseFrequencyHz),
                             !s.ft4SymbolInProgress,
                             [this, candidate] { workbench_.inspectFT4Symbols(candidate); }),
                         0, Qt::AlignLeft);
    }
}

FT4SymbolSection::FT4SymbolSection(DigitalRecordingWorkbench& workbench, QWidget* parent)
    : QWidget(parent), workbench_(workbench)
{
    QVBoxLayout* layout = column(this);
    progress_ = smallBusyIndicator();
    status_ = PanelText::caption();
    status_->setObjectName("ft4SymbolStatus");
    group_ = new DisclosureGroup;
    group_->setTitle("Raw FT4 channel decisions — unverified");
    // The divider that separates this section from the scan above shows only with the section.
    layout->addWidget(PanelText::divider());
    layout->addWidget(progress_);
    layout->addWidget(status_);
    layout->addWidget(group_);
}

void FT4SymbolSection::refresh()
{
    const DigitalPageState& s = workbench_.state;
    // The section shows while an inspection runs, once it reports a status, or when a result
    // exists; otherwise it hides along with its divider.
    setVisible(s.ft4SymbolInProgress || !s.ft4SymbolStatus.isEmpty() || s.ft4Inspection);
    progress_->setVisible(s.ft4SymbolInProgress);
    PanelText::showText(status_, s.ft4SymbolStatus);
    group_->setVisible(s.ft4Inspection.has_value());
    clearLayout(group_->content());
    // Closing the group when there is no inspection makes the next inspection's details start
    // collapsed.
    if (!s.ft4Inspection) {
        group_->setOpen(false);
        return;
    }
    // The group's content was cleared above and is refilled from the current inspection.
    addDetailLines(group_->content(), ft4SymbolDetailLines(*s.ft4Inspection));
}

} // namespace velmo
