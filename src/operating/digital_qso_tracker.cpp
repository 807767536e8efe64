/*
 * Follows one contact's exchange through the decoded messages. focus picks a target and starts
 * over. observe accepts each new message from the target to the own call, as long as it does not
 * go back in the exchange. markExternallySent counts the operator's send marks, and status words
 * the current phase. Messages are deduplicated by a normalised word key, and each accepted one
 * updates lastIncoming and uniqueIncomingCount.
 */
#include "operating/digital_qso_tracker.h"

#include "operating/decoded_words.h"

namespace velmo
{

namespace
{

constexpr qint64 signoffRank = 5;

// How far along the exchange a word from the target is; a later message may not go back.
qint64 exchangeRank(const QString& word)
{
    // A sign-off ranks 5, RRR 4, a roger report 3 and a plain report 2; any other word ranks 1.
    if (DigitalReplyPlanner::isSignoff(word))
        return signoffRank;
    if (word == QLatin1String("RRR"))
        return 4;
    if (DigitalReplyPlanner::validRogerReport(word))
        return 3;
    if (DigitalReplyPlanner::validReport(word))
        return 2;
    return 1;
}

// Texts differing only in letter case or spacing are the same message.
QString messageKey(const QString& message)
{
    // "cq  k1abc" and "CQ K1ABC" both become "CQ K1ABC".
    return decodedWords(message).join(QLatin1Char(' '));
}

} // namespace

DigitalQSOTracker::DigitalQSOTracker(std::optional<QString> target, Phase phase, QString lastIncoming,
                                     QString lastDraft, qint64 manualSendCount, qint64 uniqueIncomingCount)
    : target(std::move(target)), phase(phase), lastIncoming(std::move(lastIncoming)),
      lastDraft(std::move(lastDraft)), manualSendCount(manualSendCount),
      uniqueIncomingCount(uniqueIncomingCount)
{
}

void DigitalQSOTracker::focus(const QString& call)
{
    const QString upper = call.toUpper();
    // Refocusing the same call keeps the exchange, and an invalid call changes nothing.
    if (!DigitalReplyPlanner::validCall(upper) || target == upper)
        return;
    reset();
    target = upper;
    phase = Phase::draftReady;
}

void DigitalQSOTracker::observe(const QString& message, const QString& ownCall)
{
    const QString key = messageKey(message);
    // Without a target nothing is recorded, and a message already seen is never accepted twice.
    if (!target || seenIncoming_.contains(key))
        return;
    const auto incoming = DigitalReplyPlanner::parse(message);
    if (!incoming)
        return;

    if (const auto* cq = std::get_if<DigitalReplyPlanner::CQ>(&*incoming)) {
        // A CQ from the target only counts before the operator has answered it.
        if (cq->call == *target && manualSendCount == 0) {
            phase = Phase::draftReady;
            accept(message, key);
        }
        return;
    }

    const auto& directed = std::get<DigitalReplyPlanner::Directed>(*incoming);
    // The own call is upper-cased here to match the parsed recipient; the target is already
    // upper-case from focus.
    if (directed.from != *target || directed.to != ownCall.toUpper())
        return;
    const qint64 rank = exchangeRank(directed.exchange);
    // The rank may repeat but not fall. For example, after a roger report (3), a plain report (2)
    // is ignored. Once a sign-off has been observed, nothing more is accepted.
    if (rank < lastExchangeRank_ || phase == Phase::signoffObserved)
        return;
    if (rank == signoffRank) {
        // A sign-off before any send cannot close this operator's exchange; it is not remembered, so
        // the same message may count after a send mark.
        if (manualSendCount == 0)
            return;
        phase = Phase::signoffObserved;
    } else {
        phase = Phase::incomingReply;
    }
    // Only accepted messages move the rank.
    lastExchangeRank_ = rank;
    accept(message, key);
}

void DigitalQSOTracker::markExternallySent(const DigitalReplyPlanner::Suggestion& suggestion)
{
    // Marks are refused for another target, after a sign-off, and beyond maximumSendMarks.
    if (!target || suggestion.target != *target || phase == Phase::signoffObserved ||
        manualSendCount >= maximumSendMarks)
        return;
    lastDraft = suggestion.text;
    ++manualSendCount;
    phase = Phase::awaitingReply;
}

// Assigning a default-constructed tracker returns every field to its default, including the seen
// keys and the exchange rank.
void DigitalQSOTracker::reset()
{
    *this = DigitalQSOTracker();
}

QString DigitalQSOTracker::status() const
{
    switch (phase) {
    case Phase::idle:
        return QStringLiteral("No station focused.");
    case Phase::draftReady:
        return QStringLiteral("Target selected; review a draft before operating externally.");
    case Phase::awaitingReply:
        return QStringLiteral("Operator marked %1 draft(s) sent externally; awaiting a new directed message. "
                              "RF transmission is not verified.")
            .arg(manualSendCount);
    case Phase::incomingReply:
        return QStringLiteral(
            "New directed message observed from the focused station; review the next draft.");
    case Phase::signoffObserved:
        return QStringLiteral(
            "Final sign-off observed after a manually marked external send. Confirm the QSO "
            "yourself before logging.");
    }
    return {};
}

void DigitalQSOTracker::accept(const QString& message, const QString& key)
{
    lastIncoming = message;
    seenIncoming_.insert(key);
    ++uniqueIncomingCount;
}

} // namespace velmo
