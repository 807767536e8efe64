// The window's recent probe attempts (newest first, memory only), the per-port
// tallies and the rule that gates a status read on the X6100.
#pragma once

#include "cat/report/probe_attempt.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <vector>

namespace velmo
{

// The verdict on whether a status read may go ahead; canRead turns a value into yes or no, and
// message gives the text shown for it.
enum class StatusReadReadiness {
    ready,
    unexpectedTransmit,
    identifyFirst,
    identityNotMatched,
    observeReceive
};

bool canRead(StatusReadReadiness readiness);
QString message(StatusReadReadiness readiness);

// One port's tallies, built up by calling include once per attempt. The defaulted == compares
// every field, and observedIDs is compared element by element, so its order affects equality.
struct PortAttemptSummary {
    QString model;
    QString port;
    QDateTime latestAt;
    QString latestOutcome;
    int attemptCount = 0;
    int matchingIDCount = 0;
    int mismatchedIDCount = 0;
    int statusCount = 0;
    int withoutIDCount = 0;
    std::vector<std::uint16_t> observedIDs;

    QString id() const;
    QString candidateStatus() const;
    void include(const ProbeAttempt& attempt);

    bool operator==(const PortAttemptSummary&) const = default;
};

class ProbeAttemptHistory
{
  public:
    // Twenty attempts are kept unless the constructor is given another limit.
    static constexpr int defaultLimit = 20;

    explicit ProbeAttemptHistory(int limit = defaultLimit);

    const std::vector<ProbeAttempt>& attempts() const { return attempts_; }
    int limit() const { return limit_; }
    const ProbeAttempt* find(const QUuid& id) const;

    void append(const ProbeAttempt& attempt);
    void clear();
    // The recordedAt default is evaluated at each call, so an omitted time is the UTC moment of
    // that call.
    void setPTTObservation(OperatorPTTObservation observation, const QUuid& id,
                           const QDateTime& recordedAt = QDateTime::currentDateTimeUtc());
    void setObservationNote(const QString& note, const QUuid& id,
                            const QDateTime& recordedAt = QDateTime::currentDateTimeUtc());

    bool hasUnexpectedTransmit() const;
    StatusReadReadiness statusReadReadiness(const QString& model,
                                            const RadioConnectionSettings& settings) const;
    std::vector<PortAttemptSummary> portSummaries() const;

    static QString bundleFilename(const QDateTime& at);
    QString exportBundle(const QString& version, const QDateTime& generatedAt) const;

    // Defaulted equality compares the attempts in order and the limit as well.
    bool operator==(const ProbeAttemptHistory&) const = default;

  private:
    ProbeAttempt* findMutable(const QUuid& id);

    std::vector<ProbeAttempt> attempts_;
    int limit_;
};

} // namespace velmo
