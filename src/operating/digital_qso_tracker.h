#pragma once

#include "operating/digital_reply_planner.h"

#include <QSet>
#include <QString>
#include <optional>

namespace velmo
{

// Follows one manual exchange with one focused station: the operator sends with other equipment and
// marks each send here; only new messages from that station that move the exchange forward count.
// It never decides that a contact is complete.
class DigitalQSOTracker
{
  public:
    enum class Phase { idle, draftReady, awaitingReply, incomingReply, signoffObserved };

    static constexpr qint64 maximumSendMarks = 3;

    DigitalQSOTracker() = default;
    DigitalQSOTracker(std::optional<QString> target, Phase phase = Phase::idle, QString lastIncoming = {},
                      QString lastDraft = {}, qint64 manualSendCount = 0, qint64 uniqueIncomingCount = 0);

    // Starts a new exchange with a valid call other than the current target.
    void focus(const QString& call);
    // Takes a selected message into account; `ownCall` comes trimmed.
    void observe(const QString& message, const QString& ownCall);
    // The operator sent this suggestion outside the application.
    void markExternallySent(const DigitalReplyPlanner::Suggestion& suggestion);
    void reset();

    QString status() const;

    std::optional<QString> target;
    Phase phase = Phase::idle;
    // The last accepted message from the target, exactly as passed in.
    QString lastIncoming;
    QString lastDraft;
    qint64 manualSendCount = 0;
    qint64 uniqueIncomingCount = 0;

  private:
    void accept(const QString& message, const QString& key);

    QSet<QString> seenIncoming_;
    qint64 lastExchangeRank_ = -1;
};

} // namespace velmo
