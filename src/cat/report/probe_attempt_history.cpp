/*
 * Keeps a newest-first, size-limited list of probe attempts and derives from it the operator
 * observations, the per-model-and-port comparison, the status-read gate and the exported bundle.
 * Attempts enter through append, while setPTTObservation and setObservationNote edit one attempt
 * found by id. statusReadReadiness looks at the newest identify attempt with matching settings.
 * portSummaries groups attempts in list order, and exportBundle writes those summaries followed by
 * every attempt's report.
 */
#include "cat/report/probe_attempt_history.h"

#include "cat/operator_radio_notes.h"
#include "cat/report/probe_diagnostic.h"
#include "radio/radio_model.h"
#include "support/time_formats.h"

#include <QStringList>
#include <algorithm>

namespace velmo
{

namespace
{
const QString attemptDot = QStringLiteral(" \u00B7 ");
const QString identifyAction = QStringLiteral("Identify radio");
} // namespace

bool canRead(StatusReadReadiness readiness)
{
    return readiness == StatusReadReadiness::ready;
}

QString message(StatusReadReadiness readiness)
{
    switch (readiness) {
    case StatusReadReadiness::ready:
        return QStringLiteral(
            "A matching identity read and operator RX observation are recorded for these CAT "
            "settings. Status read is available.");
    case StatusReadReadiness::unexpectedTransmit:
        return QStringLiteral(
            "Unexpected TX was reported. Inspect the cable and resolve that observation before a "
            "status read.");
    case StatusReadReadiness::identifyFirst:
        return QStringLiteral(
            "Identify this X6100 on the selected port while watching the radio display, then "
            "record its PTT/CW behavior below.");
    case StatusReadReadiness::identityNotMatched:
        return QStringLiteral(
            "The latest identity attempt on this port and these settings did not match X6100. "
            "Repeat identity-only testing.");
    case StatusReadReadiness::observeReceive:
        break;
    }
    return QStringLiteral(
        "Open the latest matching identity attempt below and record 'Radio stayed in RX' after "
        "watching the radio display.");
}

QString PortAttemptSummary::id() const
{
    // A 0x1F separator between model and port keeps pairs such as ("A", "BC") and ("AB", "C")
    // apart.
    return model + QChar(0x1F) + port;
}

QString PortAttemptSummary::candidateStatus() const
{
    if (matchingIDCount > 0)
        return QStringLiteral("Matching ID reply observed");
    if (mismatchedIDCount > 0)
        return QStringLiteral("Only nonmatching ID replies observed");
    return QStringLiteral("No ID reply recorded");
}

void PortAttemptSummary::include(const ProbeAttempt& attempt)
{
    ++attemptCount;
    const auto& result = attempt.radioResult;
    // An attempt without a result, or whose result was for another model, counts as without ID and
    // adds nothing to the ID list.
    if (!result || result->selectedModel != model) {
        ++withoutIDCount;
        return;
    }
    // Each distinct radio ID is kept once, in first-seen order; with newest-first input, that puts
    // the newest first.
    if (std::find(observedIDs.begin(), observedIDs.end(), result->radioID) == observedIDs.end())
        observedIDs.push_back(result->radioID);
    if (result->matchesProfile) {
        ++matchingIDCount;
        // Full status counts only matching attempts that read both frequency and mode.
        if (result->frequencyHz && result->modeCode)
            ++statusCount;
    } else {
        ++mismatchedIDCount;
    }
}

// A limit below 1 is raised to 1, so the newest attempt is always kept.
ProbeAttemptHistory::ProbeAttemptHistory(int limit) : limit_(std::max(limit, 1)) {}

const ProbeAttempt* ProbeAttemptHistory::find(const QUuid& id) const
{
    for (const auto& attempt : attempts_) {
        if (attempt.id == id)
            return &attempt;
    }
    return nullptr;
}

ProbeAttempt* ProbeAttemptHistory::findMutable(const QUuid& id)
{
    // Reuses the const search; the pointer refers into attempts_, which this non-const method is
    // allowed to change. Like any pointer into the vector, it is invalidated by a later append.
    return const_cast<ProbeAttempt*>(find(id));
}

void ProbeAttemptHistory::append(const ProbeAttempt& attempt)
{
    // The newest attempt goes to the front, and the oldest at the back are dropped once the size
    // exceeds the limit; for example, limit 3 with four attempts keeps the three newest.
    attempts_.insert(attempts_.begin(), attempt);
    if (int(attempts_.size()) > limit_)
        attempts_.resize(size_t(limit_));
}

void ProbeAttemptHistory::clear()
{
    attempts_.clear();
}

void ProbeAttemptHistory::setPTTObservation(OperatorPTTObservation observation, const QUuid& id,
                                            const QDateTime& recordedAt)
{
    ProbeAttempt* attempt = findMutable(id);
    if (!attempt)
        return;
    attempt->pttObservation = observation;
    // Clearing the observation also clears its time and note, so a note never outlives its
    // observation.
    if (observation == OperatorPTTObservation::notRecorded) {
        attempt->observationRecordedAt.reset();
        attempt->observationNote.clear();
    } else {
        attempt->observationRecordedAt = recordedAt;
    }
}

void ProbeAttemptHistory::setObservationNote(const QString& note, const QUuid& id,
                                             const QDateTime& recordedAt)
{
    ProbeAttempt* attempt = findMutable(id);
    // A note is accepted only after an observation has been recorded. Editing the note also moves
    // the recorded time to recordedAt.
    if (!attempt || attempt->pttObservation == OperatorPTTObservation::notRecorded)
        return;
    attempt->observationNote = OperatorRadioNotes::singleLine(note);
    attempt->observationRecordedAt = recordedAt;
}

bool ProbeAttemptHistory::hasUnexpectedTransmit() const
{
    return std::any_of(attempts_.begin(), attempts_.end(), [](const ProbeAttempt& attempt) {
        return attempt.pttObservation == OperatorPTTObservation::unexpectedTransmit;
    });
}

StatusReadReadiness ProbeAttemptHistory::statusReadReadiness(const QString& model,
                                                             const RadioConnectionSettings& settings) const
{
    const RadioModel* row = RadioModel::find(model);
    // Unknown models, and models whose row does not require identity, are ready at once.
    if (!row || !row->statusReadNeedsIdentity)
        return StatusReadReadiness::ready;
    // An unexpected-TX report on any attempt in the window blocks status reads for every model and
    // port, ahead of every other check.
    if (hasUnexpectedTransmit())
        return StatusReadReadiness::unexpectedTransmit;
    // Because the list is newest first, this finds the most recent identify attempt with the same
    // model, port and settings, and older matching attempts cannot override it.
    const auto deciding = std::find_if(attempts_.begin(), attempts_.end(), [&](const ProbeAttempt& attempt) {
        return attempt.model == model && attempt.port == settings.portPath && attempt.settings &&
               *attempt.settings == settings && attempt.action == identifyAction;
    });
    if (deciding == attempts_.end())
        return StatusReadReadiness::identifyFirst;
    const auto& result = deciding->radioResult;
    if (!result || result->selectedModel != model || !result->matchesProfile)
        return StatusReadReadiness::identityNotMatched;
    // Only "Radio stayed in RX" on that same attempt unlocks the read; any other observation, or
    // none, asks the operator to observe.
    return deciding->pttObservation == OperatorPTTObservation::stayedReceive
               ? StatusReadReadiness::ready
               : StatusReadReadiness::observeReceive;
}

std::vector<PortAttemptSummary> ProbeAttemptHistory::portSummaries() const
{
    std::vector<PortAttemptSummary> summaries;
    for (const auto& attempt : attempts_) {
        auto summary = std::find_if(summaries.begin(), summaries.end(), [&](const PortAttemptSummary& s) {
            return s.model == attempt.model && s.port == attempt.port;
        });
        if (summary == summaries.end()) {
            PortAttemptSummary fresh;
            fresh.model = attempt.model;
            fresh.port = attempt.port;
            // The latest fields come from the first attempt seen for each pair, which is the
            // newest because the list is newest first.
            fresh.latestAt = attempt.startedAt;
            fresh.latestOutcome = attempt.outcome;
            summaries.push_back(fresh);
            summary = summaries.end() - 1;
        }
        summary->include(attempt);
    }
    return summaries;
}

QString ProbeAttemptHistory::bundleFilename(const QDateTime& at)
{
    return QStringLiteral("Velmo-CAT-Attempts-") + fileStampUTC(at) + QStringLiteral(".txt");
}

QString ProbeAttemptHistory::exportBundle(const QString& version, const QDateTime& generatedAt) const
{
    const int total = int(attempts_.size());
    // The title line equals the transcript inspector's bundle marker, so pasting an exported
    // bundle back in is flagged as multiple reports.
    QStringList lines{
        QStringLiteral("Velmo Varovoz CAT attempt bundle"),
        QStringLiteral("Exported by: ") + version,
        QStringLiteral("Generated (UTC): ") + ProbeDiagnostic::timestamp(generatedAt),
        QStringLiteral("Attempts: ") + QString::number(total) +
            QStringLiteral(" (newest first; current window only)"),
        QStringLiteral(
            "Radio model and PTT/CW observations are operator-supplied unless a CI-V reply is shown in an "
            "attempt report."),
        QString(),
        QStringLiteral("Port comparison"),
    };
    const auto summaries = portSummaries();
    // The heading is always written; an empty history adds this single line under it.
    if (summaries.empty())
        lines << QStringLiteral("No attempts recorded.");
    for (const auto& summary : summaries) {
        QStringList ids;
        for (auto id : summary.observedIDs)
            ids << QString::asprintf("0x%04X", unsigned(id));
        // Each summary adds five lines: the pair, its candidate status, its counts, the IDs seen
        // and its latest outcome.
        lines << summary.model + attemptDot + summary.port << QStringLiteral("  ") + summary.candidateStatus()
              << QStringLiteral(
                     "  Attempts: %1; matching IDs: %2; other IDs: %3; without ID: %4; full status: %5")
                     .arg(summary.attemptCount)
                     .arg(summary.matchingIDCount)
                     .arg(summary.mismatchedIDCount)
                     .arg(summary.withoutIDCount)
                     .arg(summary.statusCount)
              << QStringLiteral("  CI-V IDs seen: ") +
                     (ids.isEmpty() ? QStringLiteral("None") : ids.join(", "))
              << QStringLiteral("  Latest outcome: ") + summary.latestOutcome;
    }
    // Attempts are numbered 1 to total in list order, so Attempt 1 is the newest. The "=====
    // Attempt" separator is also treated as a bundle marker by the transcript inspector.
    for (int n = 1; n <= total; ++n) {
        lines << QString() << QStringLiteral("===== Attempt %1 of %2 =====").arg(n).arg(total)
              << attempts_[size_t(n - 1)].exportReport();
    }
    // A final newline ends the bundle after the last report line.
    return lines.join(u'\n') + u'\n';
}

} // namespace velmo
