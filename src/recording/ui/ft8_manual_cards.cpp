/*
 * Builds the FT8 cards of the local WAV workbench: a manual sync check at a typed start and base
 * tone, a segment search, and the results with validated messages, hash hints and timing
 * candidates. It also builds the raw symbol decisions. Widgets forward edits and clicks to the
 * workbench, and refresh redraws them from its state. The manual check and the search each stay
 * disabled while the other runs, and timing-candidate Inspect buttons wait for all three
 * operations. The results card rebuilds its rows on each refresh but keeps the timing-candidate
 * group open or closed as the user left it.
 */
#include "recording/ui/ft8_manual_cards.h"

#include "ft8/sync/ft8_sync_analyzer.h"
#include "ft8/sync/ft8_sync_search.h"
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
// The same column as the FT4 cards: no margins and 8-pixel spacing.
QVBoxLayout* column(QWidget* owner)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return layout;
}

// True only when a summary exists and is shorter than FT8SyncAnalyzer::totalSeconds; with no
// summary it is false, so the note stays hidden.
bool tooShort(const DigitalPageState& s)
{
    return s.wavSummary && FT8SyncAnalyzer::totalSeconds > s.wavSummary->durationSeconds;
}

// An unpacked message without text yields an empty string.
QString messageText(const FT8MessageUnpackResult& message)
{
    return QString::fromStdString(message.text.value_or(""));
}
} // namespace

FT8SyncCheckCard::FT8SyncCheckCard(DigitalRecordingWorkbench& workbench, QWidget* parent)
    : QWidget(parent), workbench_(workbench)
{
    QVBoxLayout* layout = column(this);
    layout->addWidget(PanelText::subheadline("FT8 synchronization candidate"));
    layout->addWidget(PanelText::caption(
        "Enter an approximate signal start and lowest of its eight audio tones. This checks the three known "
        "Costas patterns in this local WAV. It does not decode a message or prove a radio source."));
    auto* row = new QHBoxLayout;
    start_ = typedField("Start time (seconds)", 155);
    start_->setObjectName("ft8CandidateStart");
    base_ = typedField("Base tone (Hz)", 145);
    base_->setObjectName("ft8BaseFrequency");
    check_ = new QPushButton("Check FT8 sync pattern");
    check_->setObjectName("checkFT8Sync");
    progress_ = smallBusyIndicator();
    row->addWidget(start_);
    row->addWidget(base_);
    row->addWidget(check_);
    row->addWidget(progress_);
    row->addStretch(1);
    layout->addLayout(row);
    tooShort_ = PanelText::caption("At least 12.64 seconds of audio are needed for this check.");
    status_ = PanelText::caption();
    status_->setObjectName("ft8SyncStatus");
    layout->addWidget(tooShort_);
    layout->addWidget(status_);
    result_ = new QWidget;
    QVBoxLayout* result = column(result_);
    resultSentence_ = PanelText::captionPrimary();
    resultSentence_->setObjectName("ft8SyncSentence");
    inspect_ = new QPushButton("Inspect raw symbols at this position");
    result->addWidget(resultSentence_);
    result->addWidget(
        PanelText::caption("A matching pattern is only a candidate. Full FT8 decoding requires symbol "
                           "decisions, error correction and message validation."));
    result->addWidget(inspect_, 0, Qt::AlignLeft);
    layout->addWidget(result_);

    // Typed text is handed to the workbench, and refresh shows the stored text back.
    connect(start_, &QLineEdit::textEdited, this,
            [this](const QString& t) { workbench_.setFT8CandidateStartText(t); });
    connect(base_, &QLineEdit::textEdited, this,
            [this](const QString& t) { workbench_.setFT8BaseFrequencyText(t); });
    connect(check_, &QPushButton::clicked, this, [this] { workbench_.checkFT8SyncCandidate(); });
    // Reads the sync result at click time and does nothing when there is none.
    connect(inspect_, &QPushButton::clicked, this, [this] {
        if (workbench_.state.ft8SyncResult)
            workbench_.inspectFT8Symbols(*workbench_.state.ft8SyncResult);
    });
}

void FT8SyncCheckCard::refresh()
{
    const DigitalPageState& s = workbench_.state;
    showFieldText(start_, s.ft8CandidateStartText);
    showFieldText(base_, s.ft8BaseFrequencyText);
    start_->setEnabled(!s.ft8SyncInProgress);
    base_->setEnabled(!s.ft8SyncInProgress);
    // Besides an open WAV and enough audio, the check waits for both a running check and a running
    // segment search to finish.
    check_->setEnabled(s.wavURL && !s.ft8SyncInProgress && !s.ft8SearchInProgress && !tooShort(s));
    progress_->setVisible(s.ft8SyncInProgress);
    tooShort_->setVisible(tooShort(s));
    PanelText::showText(status_, s.ft8SyncStatus);
    // Without a result the block hides, and the sentence is left as it was.
    result_->setVisible(s.ft8SyncResult.has_value());
    if (!s.ft8SyncResult)
        return;
    const FT8SyncResult& r = *s.ft8SyncResult;
    // Zero evaluated symbols means no tone was measurable at the entered position, so a dimmed
    // note replaces the counts. Otherwise a missing mean advantage prints as 0.0 dB.
    if (r.evaluatedSymbols != 0) {
        resultSentence_->setText(QString::asprintf(
            "Expected tone strongest in %d of %d measurable sync symbols (21 "
            "total). Mean advantage: %.1f dB. Channel %d.",
            r.matchingSymbols, r.evaluatedSymbols, r.meanExpectedAdvantageDB.value_or(0), r.channelNumber));
        // Clears any dimmed palette left by an earlier zero-symbol result.
        resultSentence_->setPalette(QPalette());
    } else {
        resultSentence_->setText(
            "No measurable audio was found at the eight entered tones in the 21 sync positions.");
        PanelText::setSecondary(resultSentence_);
    }
    // Inspect is enabled only when no symbol inspection, search or check is running.
    inspect_->setEnabled(!s.ft8SymbolInProgress && !s.ft8SearchInProgress && !s.ft8SyncInProgress);
}

FT8SegmentSearchCard::FT8SegmentSearchCard(DigitalRecordingWorkbench& workbench, QWidget* parent)
    : QWidget(parent), workbench_(workbench)
{
    QVBoxLayout* layout = column(this);
    layout->addWidget(PanelText::subheadline("Search FT8 sync candidates"));
    // The candidate cap is read from FT8SyncSearch::maximumResults when the card is built.
    layout->addWidget(
        PanelText::caption("Search up to 15 seconds of this WAV. The program checks at most " +
                           QString::asprintf("%lld", static_cast<long long>(FT8SyncSearch::maximumResults)) +
                           " timing candidates and shows messages only after CRC and parity agree. A timing "
                           "pattern alone is not a "
                           "decoded message."));
    auto* row = new QHBoxLayout;
    segment_ = typedField("Segment start (seconds)", 180);
    segment_->setObjectName("ft8SearchSegment");
    // Starts disabled; refresh sets the real state through configure, with the same label and
    // action.
    search_ = new AccessibleActionButton("Search and decode local WAV",
                                         "Search the selected local WAV segment for FT8 messages", false,
                                         [this] { workbench_.searchFT8SyncCandidates(); });
    search_->setObjectName("searchFT8");
    progress_ = smallBusyIndicator();
    row->addWidget(segment_);
    row->addWidget(search_);
    row->addWidget(progress_);
    row->addStretch(1);
    layout->addLayout(row);
    status_ = PanelText::caption();
    status_->setObjectName("ft8SearchStatus");
    layout->addWidget(status_);
    connect(segment_, &QLineEdit::textEdited, this,
            [this](const QString& t) { workbench_.setFT8SearchSegmentText(t); });
}

void FT8SegmentSearchCard::refresh()
{
    const DigitalPageState& s = workbench_.state;
    showFieldText(segment_, s.ft8SearchSegmentText);
    segment_->setEnabled(!s.ft8SearchInProgress);
    // Enabled only with an open WAV, no search or check running, and a summary at least
    // FT8SyncAnalyzer::totalSeconds long; a missing summary keeps it disabled.
    search_->configure("Search and decode local WAV",
                       "Search the selected local WAV segment for FT8 messages",
                       s.wavURL && !s.ft8SearchInProgress && !s.ft8SyncInProgress && s.wavSummary &&
                           s.wavSummary->durationSeconds >= FT8SyncAnalyzer::totalSeconds,
                       [this] { workbench_.searchFT8SyncCandidates(); });
    progress_->setVisible(s.ft8SearchInProgress);
    PanelText::showText(status_, s.ft8SearchStatus);
}

FT8SearchResults::FT8SearchResults(DigitalRecordingWorkbench& workbench, QWidget* parent)
    : QWidget(parent), workbench_(workbench)
{
    // The card is just a column of rows that refresh rebuilds.
    rows_ = column(this);
}

void FT8SearchResults::refresh()
{
    const DigitalPageState& s = workbench_.state;
    // The group's open state is read before the rows are cleared. candidates_ is then reset, so no
    // pointer to the old group is kept.
    const bool wasOpen = candidates_ && candidates_->isOpen();
    clearLayout(rows_);
    candidates_ = nullptr;
    // The whole card hides until a search summary exists.
    setVisible(s.ft8SearchSummary.has_value());
    if (!s.ft8SearchSummary)
        return;
    const FT8SyncSearchSummary& summary = *s.ft8SearchSummary;
    if (!summary.candidates.empty()) {
        // Message rows appear only once the batch of inspections exists, while the timing
        // candidates are listed with or without it.
        if (s.ft8BatchSummary) {
            const FT8CandidateBatchSummary& batch = *s.ft8BatchSummary;
            const std::vector<FT8ValidatedCandidate> readable = batch.readableMessages();
            rows_->addWidget(PanelText::caption(QString::asprintf(
                "%lld readable message candidate(s) from %lld timing position(s); %lld codeword(s) "
                "passed CRC and parity.",
                static_cast<long long>(readable.size()), static_cast<long long>(batch.inspectedCount),
                static_cast<long long>(batch.validated.size()))));
            // Hash hints are summarised only when there is at least one possible match or
            // collision.
            if (batch.possibleHashMatchCount() >= 1 || batch.hashCollisionCount() >= 1)
                rows_->addWidget(PanelText::caption(
                    QString(
                        "Same-segment hash hints: %1 possible match(es), %2 collision(s). A short hash never "
                        "proves a callsign.")
                        .arg(batch.possibleHashMatchCount())
                        .arg(batch.hashCollisionCount())));
            // Adjusted audio frequency estimates are reported only when at least one was needed.
            if (batch.frequencyRefinedCount() >= 1)
                rows_->addWidget(PanelText::caption(QString::number(batch.frequencyRefinedCount()) +
                                                    " audio frequency estimate(s) were adjusted to validate "
                                                    "a message. No radio frequency was changed."));
            for (const FT8ValidatedCandidate& c : readable) {
                auto* row = new QHBoxLayout;
                const QString prefix =
                    c.message.status == FT8MessageUnpackStatus::telemetry ? "Telemetry hex: " : "";
                QLabel* text =
                    PanelText::captionPrimary(QString::asprintf("%.1f Hz · ", c.sync.baseFrequencyHz) +
                                              prefix + messageText(c.message));
                PanelText::setSelectable(text);
                row->addWidget(text);
                // Only messages whose nonstandard call hash was not resolved get a hint. A
                // possible match shows the call in orange, a collision shows an orange warning,
                // and no match shows a dimmed note.
                if (c.message.status == FT8MessageUnpackStatus::nonstandardUnresolvedHash) {
                    QLabel* hint = PanelText::small();
                    switch (c.hashMatch.kind) {
                    case FT8HashMatch::Kind::possible:
                        hint->setText("possible hash match: " + QString::fromStdString(c.hashMatch.call));
                        PanelText::setColour(hint, PanelText::orange());
                        break;
                    case FT8HashMatch::Kind::collision:
                        hint->setText("hash collision — unknown");
                        PanelText::setColour(hint, PanelText::orange());
                        break;
                    case FT8HashMatch::Kind::none:
                        hint->setText("hashed call unknown");
                        PanelText::setSecondary(hint);
                        break;
                    }
                    row->addWidget(hint);
                }
                // A nonzero audio offset is shown with its sign: 2.5 prints as "audio +2.5 Hz" and
                // -1.0 as "audio -1.0 Hz".
                if (c.frequencyOffsetHz != 0) {
                    QLabel* offset =
                        PanelText::small(QString::asprintf("audio %+0.1f Hz", c.frequencyOffsetHz));
                    PanelText::setSecondary(offset);
                    row->addWidget(offset);
                }
                row->addStretch(1);
                // The sync is copied into the button's action, so each row inspects its own
                // position.
                const FT8SyncResult sync = c.sync;
                const QString label = c.message.text ? messageText(c.message) : QString("validated codeword");
                // Message Inspect buttons wait for any running symbol inspection or search to
                // finish.
                row->addWidget(new AccessibleActionButton(
                    QString::asprintf("Inspect FT8 at %.2f s", sync.startSeconds),
                    QString::asprintf("Inspect FT8 message %s at %.3f seconds and %.1f hertz",
                                      label.toUtf8().constData(), sync.startSeconds, sync.baseFrequencyHz),
                    !s.ft8SymbolInProgress && !s.ft8SearchInProgress,
                    [this, sync] { workbench_.inspectFT8Symbols(sync); }));
                rows_->addLayout(row);
            }
            // Read failures come after the message rows, in orange, and only when at least one
            // position failed.
            if (batch.readFailureCount >= 1) {
                QLabel* failures =
                    PanelText::captionPrimary(QString::number(batch.readFailureCount) +
                                              " timing position(s) could not be read from this WAV.");
                PanelText::setColour(failures, PanelText::orange());
                rows_->addWidget(failures);
            }
        }
        // A new disclosure group holds every timing candidate and is titled with their count.
        candidates_ = new DisclosureGroup;
        candidates_->setTitle(
            QString::asprintf("Timing candidates (%lld)", static_cast<long long>(summary.candidates.size())));
        for (const FT8SyncResult& candidate : summary.candidates) {
            auto* row = new QHBoxLayout;
            row->addWidget(PanelText::captionPrimary(
                QString::asprintf("%.3f s · %.2f Hz · %d/%d sync tones · channel %d", candidate.startSeconds,
                                  candidate.baseFrequencyHz, candidate.matchingSymbols,
                                  candidate.evaluatedSymbols, candidate.channelNumber)));
            row->addStretch(1);
            // Hands this candidate to the workbench for use in the manual check.
            auto* use = new QPushButton("Use in manual check");
            connect(use, &QPushButton::clicked, this,
                    [this, candidate] { workbench_.useFT8CandidateInManualCheck(candidate); });
            row->addWidget(use);
            row->addWidget(new AccessibleActionButton(
                QString::asprintf("Inspect FT8 at %.2f s", candidate.startSeconds),
                QString::asprintf("Inspect FT8 timing candidate at %.3f seconds and %.1f hertz",
                                  candidate.startSeconds, candidate.baseFrequencyHz),
                !s.ft8SymbolInProgress && !s.ft8SearchInProgress && !s.ft8SyncInProgress,
                [this, candidate] { workbench_.inspectFT8Symbols(candidate); }));
            candidates_->content()->addLayout(row);
        }
        // Restores the open state read before the rebuild, so a refresh does not collapse a list
        // the user opened.
        candidates_->setOpen(wasOpen);
        rows_->addWidget(candidates_);
    } else {
        // An empty candidate list gets a caveat instead of the group, and no batch summary is
        // drawn.
        rows_->addWidget(
            PanelText::caption("No position in this segment passed the preliminary pattern filter. This "
                               "does not establish that FT8 is absent."));
    }
    // This closing caveat is added whenever a search summary exists.
    rows_->addWidget(PanelText::caption("Displayed text is from the selected local WAV; live radio reception "
                                        "and transmission are not verified."));
}

FT8SymbolSection::FT8SymbolSection(DigitalRecordingWorkbench& workbench, QWidget* parent)
    : QWidget(parent), workbench_(workbench)
{
    QVBoxLayout* layout = column(this);
    progress_ = smallBusyIndicator();
    status_ = PanelText::caption();
    status_->setObjectName("ft8SymbolStatus");
    group_ = new DisclosureGroup;
    group_->setTitle("Raw FT8 symbol decisions — unverified");
    layout->addWidget(progress_);
    layout->addWidget(status_);
    layout->addWidget(group_);
}

void FT8SymbolSection::refresh()
{
    const DigitalPageState& s = workbench_.state;
    // This section never hides itself; only the decisions group hides when there are no decisions.
    progress_->setVisible(s.ft8SymbolInProgress);
    PanelText::showText(status_, s.ft8SymbolStatus);
    group_->setVisible(s.ft8SymbolDecisions.has_value());
    clearLayout(group_->content());
    // Closing the group when there are no decisions makes the next result start collapsed.
    if (!s.ft8SymbolDecisions) {
        group_->setOpen(false);
        return;
    }
    // The details combine the symbol decisions with the workbench's single-bit repair, LDPC decode
    // and message unpack results.
    addDetailLines(group_->content(), ft8SymbolDetailLines(*s.ft8SymbolDecisions, s.ft8SingleBitRepair,
                                                           s.ft8LDPCDecode, s.ft8MessageUnpack));
}

} // namespace velmo
