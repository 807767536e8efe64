/*
 * Decides the CAT read lock from the run's latch and the stored settings: a latched or stored lock
 * reads as locked, and so does a reading that has not settled yet. lockState says why a lock
 * holds, lockAsStoredNow waits up to a deadline for a fresh reading, and incident falls back to
 * the latch's copy when the file shows none. recordUnexpectedTransmit latches first, then edits
 * the file under the settings lock.
 */
#include "cat/cat_read_safety_store.h"

#include "cat/cat_read_lock_latch.h"
#include "support/json_reading.h"
#include "support/json_writer.h"
#include "support/settings_refusal.h"
#include "support/user_defaults.h"

#include <QJsonDocument>
#include <chrono>
#include <cmath>

namespace velmo
{

const QString CATReadSafetyStore::lockKey = QStringLiteral("velmo.catReadLockedAfterUnexpectedTX.v1");
const QString CATReadSafetyStore::incidentKey = QStringLiteral("velmo.catReadIncident.v1");

QString CATReadSafetyStore::notSavedSentence(UserDefaultsError error)
{
    QString sentence = QStringLiteral("Could not save the CAT read lock: ") + SettingsRefusal::cause(error) +
                       QStringLiteral(" CAT reads stay locked until the application quits; ");
    // Errors that clear once the file settles ask the operator to repeat the choice within the
    // longest wait; any other error says outright that the lock is lost on restart.
    if (SettingsRefusal::passesBySettling(error))
        return sentence +
               QStringLiteral("choose \u201CUnexpected TX observed\u201D again once it has settled (at "
                              "most ") +
               SettingsRefusal::longestWait() + QStringLiteral(") to keep the lock after a restart.");
    return sentence + QStringLiteral("it will not be locked after a restart.");
}

namespace
{

// 2001-01-01T00:00:00Z in Unix seconds.
constexpr qint64 referenceDateUnixSeconds = 978'307'200;

} // namespace

QJsonObject CATReadIncident::toJson() const
{
    // Stored as fractional seconds since the reference date: a time 1.5 s after it has
    // 978307201500 ms since the epoch, minus 978307200000, giving 1500 ms, so 1.5.
    const double sinceReference =
        static_cast<double>(recordedAt.toMSecsSinceEpoch() - referenceDateUnixSeconds * 1000) / 1000.0;
    return QJsonObject{{QStringLiteral("model"), model},
                       {QStringLiteral("port"), port},
                       {QStringLiteral("recordedAt"), sinceReference}};
}

std::optional<CATReadIncident> CATReadIncident::fromJson(const QByteArray& data)
{
    const QJsonDocument document = readJson(data);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue model = object.value(QStringLiteral("model"));
    const QJsonValue port = object.value(QStringLiteral("port"));
    const QJsonValue recordedAt = object.value(QStringLiteral("recordedAt"));
    // A missing key reads as an undefined value and fails these checks the same way a wrong type
    // does.
    if (!model.isString() || !port.isString() || !recordedAt.isDouble() ||
        !std::isfinite(recordedAt.toDouble()))
        return std::nullopt;
    // Rounds to whole milliseconds: 1.5004 s becomes 1500.4, then 1500.
    const double milliseconds = std::round(recordedAt.toDouble() * 1000.0);
    // The bound keeps the cast and the added offset within qint64.
    if (std::abs(milliseconds) > 1e17)
        return std::nullopt;
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(
        static_cast<qint64>(milliseconds) + referenceDateUnixSeconds * 1000, Qt::UTC);
    return CATReadIncident{model.toString(), port.toString(), time};
}

bool CATReadSafetyStore::isLocked() const
{
    const std::shared_ptr<CATReadLockLatch> latch = CATReadLockLatch::of(defaults_);
    if (latch->locked())
        return true;
    // The first sighting of the stored flag is latched, so later readings without it still answer
    // locked.
    if (defaults_.boolean(lockKey).value_or(false)) {
        latch->lock();
        return true;
    }
    // An unsettled reading counts as locked, which keeps reads blocked until the file can be
    // believed.
    return !defaults_.readingSettled();
}

CATReadSafetyStore::LockState CATReadSafetyStore::lockState() const
{
    if (!isLocked())
        return LockState::unlocked;
    // Not latched here means isLocked held only because the reading has not settled.
    if (CATReadLockLatch::of(defaults_)->locked())
        return LockState::locked;
    // Held back only because the reading is not believed yet: a file that is there but cannot be read
    // never will be, any other one settles by itself.
    return defaults_.readingState() == SettingsReadingState::unreadable ? LockState::fileUnreadable
                                                                        : LockState::fileSettling;
}

QString CATReadSafetyStore::heldBackSentence(LockState state)
{
    switch (state) {
    case LockState::fileSettling:
        return SettingsRefusal::settlingSentence();
    case LockState::fileUnreadable:
        return SettingsRefusal::unreadableSentence();
    case LockState::unlocked:
    case LockState::locked:
        break;
    }
    // The unlocked and locked states carry no held-back sentence: an empty string.
    return {};
}

CATReadSafetyStore::StoredLock CATReadSafetyStore::lockAsStoredNow() const
{
    const std::shared_ptr<CATReadLockLatch> latch = CATReadLockLatch::of(defaults_);
    if (latch->locked())
        return StoredLock::locked;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(UserDefaults::lockWaitMilliseconds);
    // A whole reading holding the lock is enough; "unlocked" only from one gone quiet.
    const auto holdsLock = [](const QMap<QString, QString>& values) {
        const auto text = values.constFind(lockKey);
        return text != values.cend() && settingsBoolean(*text).value_or(false);
    };
    const std::optional<QMap<QString, QString>> stored = defaults_.readStoredNow(deadline, holdsLock);
    // No reading by the deadline gives unknown rather than unlocked.
    if (!stored)
        return StoredLock::unknown;
    const auto text = stored->constFind(lockKey);
    // A missing key, or text that is not a true boolean, counts as unlocked.
    if (text == stored->cend() || !settingsBoolean(*text).value_or(false))
        return StoredLock::unlocked;
    latch->lock();
    return StoredLock::locked;
}

std::optional<CATReadIncident> CATReadSafetyStore::incident() const
{
    if (!isLocked())
        return std::nullopt;
    const std::shared_ptr<CATReadLockLatch> latch = CATReadLockLatch::of(defaults_);
    // A stored incident refreshes the latch's copy; without one, the last copy kept is used, and
    // JSON that does not parse yields nullopt.
    std::optional<QByteArray> data = defaults_.json(incidentKey);
    if (data)
        latch->keepIncident(*data);
    else
        data = latch->incident();
    if (!data)
        return std::nullopt;
    return CATReadIncident::fromJson(*data);
}

void CATReadSafetyStore::holdLockForThisRun()
{
    // Emits only when this call set the latch, so repeated calls signal once.
    if (CATReadLockLatch::of(defaults_)->lock())
        emit defaults_.changed(lockKey);
}

UserDefaultsStatus CATReadSafetyStore::recordUnexpectedTransmit(const QString& model, const QString& port,
                                                                const QDateTime& at)
{
    // Held by every window of the process from now on, whatever the write comes to.
    if (CATReadLockLatch::of(defaults_)->lock())
        emit defaults_.changed(lockKey);
    // Asked under the settings lock, so a lock another process took first keeps its incident.
    return defaults_.edit([&](UserDefaults::Edit& values) {
        // The first incident stored is kept: a later call, from this process or another, sets the
        // lock again but leaves the incident unchanged.
        if (!values.boolean(lockKey).value_or(false))
            values.setJson(incidentKey, writeJson(CATReadIncident{model, port, at.toUTC()}.toJson(),
                                                  JsonWriteOptions{false, true}));
        values.setBool(lockKey, true);
    });
}

} // namespace velmo
