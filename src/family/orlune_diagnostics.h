#pragma once

#include "family/orlune_identity.h"
#include "support/serial_queue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <mutex>
#include <optional>

namespace velmo
{

// The process's one diagnostics logger: JSON Lines records stamped with who wrote them, appended on
// a queue of its own under Orlune / "Logs" / appID / UTC day / runID-channel-NNNN.jsonl.
class OrluneDiagnostics
{
  public:
    static constexpr qint64 maximumSegmentBytes = 8'388'608;

    struct Segment {
        int index = 0;
        qint64 bytes = 0;
    };

    // `enabled` absent: on exactly when the application registered a bundle with an identifier.
    explicit OrluneDiagnostics(OrluneIdentity identity = OrluneIdentity::current(), QString root = {},
                               QString runID = {}, std::optional<bool> enabled = std::nullopt,
                               qint64 segmentLimit = maximumSegmentBytes);
    OrluneDiagnostics(const OrluneDiagnostics&) = delete;
    OrluneDiagnostics& operator=(const OrluneDiagnostics&) = delete;

    static OrluneDiagnostics& shared();

    const OrluneIdentity& identity() const { return identity_; }
    const QString& runID() const { return runID_; }
    bool enabled() const { return enabled_; }
    std::optional<QString> lastWriteFailure() const;

    // One JSON object per line; returns at once and never fails.
    void appendJSONLines(const QByteArray& data, const QString& channel);
    // Blocks until every batch queued before the call is written.
    void flush();

    // The segment a batch of `batchBytes` goes to, given the channel's current one (if any).
    static Segment chooseSegment(const std::optional<Segment>& current, qint64 batchBytes,
                                 qint64 segmentLimit = maximumSegmentBytes);
    // One member's log files, oldest first.
    static QStringList logFiles(const OrluneIdentity& identity, const QString& root);

  private:
    void writeBatch(const QByteArray& data, const QString& channel);
    void recordFailure(const QString& description);

    const OrluneIdentity identity_;
    const QString runID_;
    const QString root_;
    const bool enabled_;
    const qint64 segmentLimit_;
    mutable std::mutex stateLock_;
    std::optional<QString> writeFailure_;
    std::map<QString, Segment> segments_; // day + ":" + channel; used on the queue only
    SerialQueue queue_;
};

} // namespace velmo
