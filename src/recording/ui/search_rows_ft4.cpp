// The outcome of the last FT4 segment search: counts, readable messages with their badges, and every
// timing candidate with its inspect button.
#include "digital/ui/panel_text.h"
#include "digital/ui/panel_widgets.h"
#include "recording/digital_recording_workbench.h"
#include "recording/ui/segment_search_card.h"
#include "support/ui/accessible_action_button.h"
#include "support/ui/style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmo
{

namespace
{
using FT4Workspace = ModeWorkspace<FT4RecordingMode>;
} // namespace

// Rebuilds the whole list from the FT4 workspace on each call. It clears the old rows first and
// shows nothing without a summary. When no candidate passed it shows one caption. Otherwise it
// shows the batch section, if a batch exists, followed by one row per timing candidate. Unlike the
// FT8 list, it leaves the widget's visibility alone and puts the candidates straight into rows_
// rather than into a disclosure group.
template <> void SearchResults<FT4RecordingMode>::fill()
{
    const FT4Workspace& w = workbench_.state.ft4;
    // Clearing comes before the early return, so a cleared summary leaves an empty list rather
    // than stale rows.
    clearLayout(rows_);
    if (!w.search.summary)
        return;
    const FT4SyncSearchSummary& summary = *w.search.summary;
    // An empty candidate list is reported as inconclusive, not as absence, and the batch is not
    // consulted then.
    if (summary.candidates.empty()) {
        rows_->addWidget(
            PanelText::caption("No FT4 position passed the preliminary pattern filter in this segment. "
                               "This does not establish that FT4 is absent."));
        return;
    }
    if (w.search.batch) {
        const FT4CandidateBatchSummary& batch = *w.search.batch;
        // The readable messages are held in one local, so the count in the caption and the rows
        // below come from the same list.
        const std::vector<FT4ValidatedCandidate> readable = batch.readableMessages();
        rows_->addWidget(PanelText::caption(QString("%1 readable message(s) from %2 timing position(s); %3 "
                                                    "CRC/parity-valid codeword(s), including %4 "
                                                    "corrected and %5 with adjusted audio estimates.")
                                                .arg(readable.size())
                                                .arg(batch.inspectedCount)
                                                .arg(batch.validated.size())
                                                .arg(batch.correctedCount())
                                                .arg(batch.refinedCount())));
        // The failure line appears only when at least one position failed; for example,
        // readFailureCount 3 gives "3 position(s) could not be read." in orange.
        if (batch.readFailureCount > 0) {
            QLabel* failures = PanelText::captionPrimary(QString::number(batch.readFailureCount) +
                                                         " position(s) could not be read.");
            Style::colored(failures, Style::orange());
            rows_->addWidget(failures);
        }
        for (const FT4ValidatedCandidate& c : readable) {
            auto* row = new QHBoxLayout;
            // message() is dereferenced without a check, so this relies on every entry from
            // readableMessages carrying an unpacked message.
            const FT8MessageUnpackResult& message = *c.message();
            const QString text = QString::fromStdString(message.text.value_or(""));
            // Telemetry messages carry hex, so their text gets a prefix that says so.
            const QString prefix =
                message.status == FT8MessageUnpackStatus::telemetry ? "Telemetry hex: " : "";
            QLabel* label = PanelText::captionPrimary(
                QString::asprintf("%.1f Hz · ", c.sync.baseFrequencyHz) + prefix + text);
            PanelText::setSelectable(label);
            row->addWidget(label);
            // Each badge is added only when its flag holds: "corrected" when the codeword was
            // accepted after correction, and "timing/frequency refined" when the candidate was
            // refined. Both badges can show on one row.
            for (const auto& [shown, badge] : {std::pair{c.inspection.acceptedAfterCorrection(), "corrected"},
                                               std::pair{c.wasRefined(), "timing/frequency refined"}}) {
                if (!shown)
                    continue;
                QLabel* note = PanelText::small(badge);
                Style::secondary(note);
                row->addWidget(note);
            }
            row->addStretch(1);
            // The sync result is copied so that the button's lambda owns its own copy and does not
            // refer into the batch.
            const FT4SyncResult sync = c.sync;
            // A message without text is named "validated codeword" in the accessible description
            // rather than left empty.
            const QString name = message.text ? text : QString("validated codeword");
            // searchRowControl keys the button by start and frequency, so the focus returns to the
            // rebuilt button after the next refresh.
            row->addWidget(searchRowControl(
                new AccessibleActionButton(
                    QString::asprintf("Inspect FT4 at %.2f s", sync.startSeconds),
                    QString::asprintf("Inspect FT4 message %s at %.3f seconds and %.1f hertz",
                                      name.toUtf8().constData(), sync.startSeconds, sync.baseFrequencyHz),
                    !w.symbols.inProgress, [this, sync] { workbench_.inspectSymbols(sync); }),
                sync.startSeconds, sync.baseFrequencyHz));
            rows_->addLayout(row);
        }
    }
    // Every candidate gets a row, including positions already listed above as readable messages,
    // so one position can appear twice.
    for (const FT4SyncResult& candidate : summary.candidates) {
        // A missing expected advantage is shown as 0.0 dB.
        QLabel* text = PanelText::captionPrimary(QString::asprintf(
            "%.3f s · %.1f Hz · %d/%d sync tones · %.1f dB · channel %d", candidate.startSeconds,
            candidate.baseFrequencyHz, candidate.matchingSymbols, candidate.evaluatedSymbols,
            candidate.meanExpectedAdvantageDB.value_or(0), candidate.channelNumber));
        PanelText::setSelectable(text);
        rows_->addWidget(text);
        rows_->addWidget(
            searchRowControl(
                new AccessibleActionButton(
                    QString::asprintf("Inspect FT4 at %.2f s", candidate.startSeconds),
                    QString::asprintf("Inspect FT4 timing candidate at %.3f seconds and %.1f hertz",
                                      candidate.startSeconds, candidate.baseFrequencyHz),
                    !w.symbols.inProgress, [this, candidate] { workbench_.inspectSymbols(candidate); }),
                candidate.startSeconds, candidate.baseFrequencyHz),
            0, Qt::AlignLeft);
    }
}

} // namespace velmo
