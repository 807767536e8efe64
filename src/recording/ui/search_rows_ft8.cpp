// The outcome of the last FT8 segment search: counts, hash hints, readable messages and the timing
// candidates, each usable in the manual check.
#include "digital/ui/panel_text.h"
#include "digital/ui/panel_widgets.h"
#include "recording/digital_recording_workbench.h"
#include "recording/ui/segment_search_card.h"
#include "support/ui/accessible_action_button.h"
#include "support/ui/style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo
{

namespace
{
using FT8Workspace = ModeWorkspace<FT8RecordingMode>;

// Missing text becomes an empty string, so callers that need a name check message.text themselves,
// as the inspect label does.
QString messageText(const FT8MessageUnpackResult& message)
{
    return QString::fromStdString(message.text.value_or(""));
}
} // namespace

// Rebuilds the FT8 list on each call. It remembers whether the timing-candidate group was open,
// clears all rows and hides itself when no search summary exists. It then lays out the batch
// counts, hash and frequency hints, readable message rows, read failures, and a disclosure group
// holding every candidate. It ends with a caption saying where the text comes from. The group is
// created anew each time and inherits the old group's open state.
template <> void SearchResults<FT8RecordingMode>::fill()
{
    const FT8Workspace& w = workbench_.state.ft8;
    // The open state is read before the rows are cleared and candidates_ is reset, so a list the
    // user opened stays open across redraws.
    const bool wasOpen = candidates_ && candidates_->isOpen();
    clearLayout(rows_);
    // The pointer is reset so that a return before the group is rebuilt leaves no pointer to the
    // cleared group; wasOpen then reads false on the next fill.
    candidates_ = nullptr;
    // The whole widget is hidden while there is no summary, so an empty results area does not take
    // up the page.
    setVisible(w.search.summary.has_value());
    if (!w.search.summary)
        return;
    const FT8SyncSearchSummary& summary = *w.search.summary;
    if (!summary.candidates.empty()) {
        if (w.search.batch) {
            const FT8CandidateBatchSummary& batch = *w.search.batch;
            const std::vector<FT8ValidatedCandidate> readable = batch.readableMessages();
            // The sizes are cast to long long to match %lld.
            rows_->addWidget(PanelText::caption(QString::asprintf(
                "%lld readable message candidate(s) from %lld timing position(s); %lld codeword(s) "
                "passed CRC and parity.",
                static_cast<long long>(readable.size()), static_cast<long long>(batch.inspectedCount),
                static_cast<long long>(batch.validated.size()))));
            // The hash caption appears when there is at least one possible match or at least one
            // collision; for example, 2 matches and 0 collisions still show it, with "0
            // collision(s)".
            if (batch.possibleHashMatchCount() >= 1 || batch.hashCollisionCount() >= 1)
                rows_->addWidget(PanelText::caption(
                    QString(
                        "Same-segment hash hints: %1 possible match(es), %2 collision(s). A short hash never "
                        "proves a callsign.")
                        .arg(batch.possibleHashMatchCount())
                        .arg(batch.hashCollisionCount())));
            // This caption is shown only when at least one audio estimate was adjusted.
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
                // Only messages whose hashed callsign is unresolved get a hint. Possible matches
                // and collisions are shown in orange, and no match in the secondary tone.
                if (c.message.status == FT8MessageUnpackStatus::nonstandardUnresolvedHash) {
                    QLabel* hint = PanelText::small();
                    switch (c.hashMatch.kind) {
                    case FT8HashMatch::Kind::possible:
                        hint->setText("possible hash match: " + QString::fromStdString(c.hashMatch.call));
                        Style::colored(hint, Style::orange());
                        break;
                    case FT8HashMatch::Kind::collision:
                        hint->setText("hash collision — unknown");
                        Style::colored(hint, Style::orange());
                        break;
                    case FT8HashMatch::Kind::none:
                        hint->setText("hashed call unknown");
                        Style::secondary(hint);
                        break;
                    }
                    row->addWidget(hint);
                }
                // The offset badge appears only for a nonzero offset. %+0.1f always prints a sign:
                // -2.5 gives "audio -2.5 Hz" and 3 gives "audio +3.0 Hz".
                if (c.frequencyOffsetHz != 0) {
                    QLabel* offset =
                        PanelText::small(QString::asprintf("audio %+0.1f Hz", c.frequencyOffsetHz));
                    Style::secondary(offset);
                    row->addWidget(offset);
                }
                row->addStretch(1);
                // The sync result is copied so the button's lambda keeps its own value.
                const FT8SyncResult sync = c.sync;
                // A message without text is named "validated codeword" in the accessible
                // description.
                const QString label = c.message.text ? messageText(c.message) : QString("validated codeword");
                row->addWidget(searchRowControl(
                    new AccessibleActionButton(
                        QString::asprintf("Inspect FT8 at %.2f s", sync.startSeconds),
                        QString::asprintf("Inspect FT8 message %s at %.3f seconds and %.1f hertz",
                                          label.toUtf8().constData(), sync.startSeconds,
                                          sync.baseFrequencyHz),
                        !w.symbols.inProgress && !w.search.inProgress,
                        [this, sync] { workbench_.inspectSymbols(sync); }),
                    sync.startSeconds, sync.baseFrequencyHz));
                rows_->addLayout(row);
            }
            // Here, unlike the FT4 list, the failure count comes after the message rows.
            if (batch.readFailureCount >= 1) {
                QLabel* failures =
                    PanelText::captionPrimary(QString::number(batch.readFailureCount) +
                                              " timing position(s) could not be read from this WAV.");
                Style::colored(failures, Style::orange());
                rows_->addWidget(failures);
            }
        }
        // The group is new on each fill, and its title counts all candidates; for example, 12
        // candidates give "Timing candidates (12)".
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
            // This button hands the candidate's start and base frequency to the FT8 manual check,
            // and nothing in this code disables it.
            auto* use = new QPushButton("Use in manual check");
            connect(use, &QPushButton::clicked, this, [this, candidate] {
                workbench_.useCandidateInManualCheck(DigitalSlotMode::ft8, candidate.startSeconds,
                                                     candidate.baseFrequencyHz);
            });
            // Both buttons of a row get the same focus key, since it is built from the same start
            // and frequency.
            row->addWidget(searchRowControl(use, candidate.startSeconds, candidate.baseFrequencyHz));
            // This inspect button also waits for a running manual check, unlike the inspect
            // buttons on the message rows.
            row->addWidget(searchRowControl(
                new AccessibleActionButton(
                    QString::asprintf("Inspect FT8 at %.2f s", candidate.startSeconds),
                    QString::asprintf("Inspect FT8 timing candidate at %.3f seconds and %.1f hertz",
                                      candidate.startSeconds, candidate.baseFrequencyHz),
                    !w.symbols.inProgress && !w.search.inProgress && !w.check.inProgress,
                    [this, candidate] { workbench_.inspectSymbols(candidate); }),
                candidate.startSeconds, candidate.baseFrequencyHz));
            candidates_->content()->addLayout(row);
        }
        // Restores the state read before clearing. The first fill starts closed, because wasOpen
        // is false when there is no group.
        candidates_->setOpen(wasOpen);
        rows_->addWidget(candidates_);
    } else {
        // With no candidates no group is built, so candidates_ stays null until a later fill finds
        // some.
        rows_->addWidget(
            PanelText::caption("No position in this segment passed the preliminary pattern filter. This "
                               "does not establish that FT8 is absent."));
    }
    // This caption is added in both branches whenever a summary exists.
    rows_->addWidget(PanelText::caption("Displayed text is from the selected local WAV; live radio reception "
                                        "and transmission are not verified."));
}

} // namespace velmo
