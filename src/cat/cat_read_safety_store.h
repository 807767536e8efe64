#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

#include "support/user_defaults.h"

namespace velmo
{

// The operator's report of an unexpected transmit indication: the first one is kept for good.
struct CATReadIncident {
    QString model;
    QString port;
    QDateTime recordedAt;

    // "recordedAt" is seconds since 2001-01-01 00:00:00 UTC, macOS's default date form.
    QJsonObject toJson() const;
    static std::optional<CATReadIncident> fromJson(const QByteArray& data);

    bool operator==(const CATReadIncident&) const = default;
};

// The permanent CAT read lock. Once set nothing in the application clears it.
class CATReadSafetyStore
{
  public:
    static const QString lockKey;
    static const QString incidentKey;
    // The store's sentence for a lock that did not reach the settings file, naming why.
    static QString notSavedSentence(UserDefaultsError error);

    explicit CATReadSafetyStore(UserDefaults& defaults) : defaults_(defaults) {}

    // Once this run has known the lock (from a believed reading, or set by this run) it stays locked until
    // the application quits, whatever the file reads as meanwhile (CATReadLockLatch). A reading not yet
    // believed (another program's write, a file that cannot be read) may hold it: locked too, for as long as
    // that lasts, and unlocked again once the believed reading holds none.
    bool isLocked() const;
    // Why isLocked() answers as it does: a lock known to this run (stored, or set by it), or no lock known
    // while the settings file has not settled (another program writing it, a file emptied or cut just now)
    // or cannot be read. Reads the file once in the last two cases, to tell them apart.
    enum class LockState { unlocked, locked, fileSettling, fileUnreadable };
    LockState lockState() const;
    // The sentence for CAT reads held back by a file that has not settled or cannot be read; empty for a
    // known lock or none.
    static QString heldBackSentence(LockState state);
    // For the start of a probe, on its worker: the lock from a whole reading of the file as stored at this
    // moment (not the cached one), "unlocked" only once the file has gone quiet; a write by another program
    // is waited for within the settings lock's wait; `unknown` when the file did not settle or cannot be
    // read.
    enum class StoredLock { unlocked, locked, unknown };
    StoredLock lockAsStoredNow() const;
    // Present only while locked and the stored incident (or the one last seen with the lock) decodes.
    std::optional<CATReadIncident> incident() const;
    // Locks this run at once, before the lock's write is queued: every window of the process hears of it
    // (changed(lockKey)) as of a stored one.
    void holdLockForThisRun();
    // Keeps the first incident only; every call confirms the lock. The lock holds for this run from before
    // the write (every window hears changed(lockKey) at once), also when the settings file cannot take it;
    // the failure is returned so it can be shown.
    UserDefaultsStatus recordUnexpectedTransmit(const QString& model, const QString& port,
                                                const QDateTime& at = QDateTime::currentDateTimeUtc());
    // Where the lock is kept; its changed(key) for lockKey or incidentKey tells every window.
    UserDefaults& defaults() const { return defaults_; }

  private:
    UserDefaults& defaults_;
};

} // namespace velmo
