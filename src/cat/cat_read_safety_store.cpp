#include "cat/cat_read_safety_store.h"

#include "support/json_reading.h"
#include "support/json_writer.h"
#include "support/user_defaults.h"

#include <QJsonDocument>
#include <QVariant>
#include <cmath>

namespace velmo
{

const QString CATReadSafetyStore::lockKey = QStringLiteral("velmo.catReadLockedAfterUnexpectedTX.v1");
const QString CATReadSafetyStore::incidentKey = QStringLiteral("velmo.catReadIncident.v1");
const QString CATReadSafetyStore::notSavedSentence = QStringLiteral(
    "Could not save the CAT read lock: the settings file on this Mac cannot be written. CAT reads "
    "stay locked until the application quits; it will not be locked after a restart.");

namespace
{

// Kept on the user-defaults object, naming its file, once this run has known the lock: read from the file,
// or locked by this run when the file could not take it. It holds until the application quits, even while
// another program's rewrite shows the file empty or gone.
constexpr const char* lockedForRunProperty = "velmo.catReadLockedForThisRun";
// The stored incident last seen with the lock, kept with it.
constexpr const char* incidentForRunProperty = "velmo.catReadIncidentForThisRun";

bool lockedForRun(const UserDefaults& defaults)
{
    return defaults.property(lockedForRunProperty).toString() == defaults.filePath();
}

void keepLockForRun(UserDefaults& defaults)
{
    defaults.setProperty(lockedForRunProperty, defaults.filePath());
    defaults.setProperty(incidentForRunProperty, QVariant());
}

// 2001-01-01T00:00:00Z in Unix seconds.
constexpr qint64 referenceDateUnixSeconds = 978'307'200;

} // namespace

QJsonObject CATReadIncident::toJson() const
{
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
    if (!model.isString() || !port.isString() || !recordedAt.isDouble() ||
        !std::isfinite(recordedAt.toDouble()))
        return std::nullopt;
    const double milliseconds = std::round(recordedAt.toDouble() * 1000.0);
    if (std::abs(milliseconds) > 1e17)
        return std::nullopt;
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(
        static_cast<qint64>(milliseconds) + referenceDateUnixSeconds * 1000, Qt::UTC);
    return CATReadIncident{model.toString(), port.toString(), time};
}

bool CATReadSafetyStore::isLocked() const
{
    if (lockedForRun(defaults_))
        return true;
    if (!defaults_.boolean(lockKey).value_or(false))
        return false;
    keepLockForRun(defaults_);
    return true;
}

std::optional<CATReadIncident> CATReadSafetyStore::incident() const
{
    if (!isLocked())
        return std::nullopt;
    std::optional<QByteArray> data = defaults_.json(incidentKey);
    if (data)
        defaults_.setProperty(incidentForRunProperty, *data);
    else if (const QVariant kept = defaults_.property(incidentForRunProperty); kept.isValid())
        data = kept.toByteArray();
    if (!data)
        return std::nullopt;
    return CATReadIncident::fromJson(*data);
}

void CATReadSafetyStore::holdLockForThisRun()
{
    if (lockedForRun(defaults_))
        return;
    keepLockForRun(defaults_);
    emit defaults_.changed(lockKey);
}

UserDefaultsStatus CATReadSafetyStore::recordUnexpectedTransmit(const QString& model, const QString& port,
                                                                const QDateTime& at)
{
    // Asked under the settings lock, so a lock another process took first keeps its incident.
    const UserDefaultsStatus status = defaults_.edit([&](UserDefaults::Edit& values) {
        if (!values.boolean(lockKey).value_or(false))
            values.setJson(incidentKey, writeJson(CATReadIncident{model, port, at.toUTC()}.toJson(),
                                                  JsonWriteOptions{false, true}));
        values.setBool(lockKey, true);
    });
    if (status && !lockedForRun(defaults_)) {
        // The settings file keeps nothing a write could not store, so the lock of this run is kept here;
        // every window of the process hears of it as of a stored one.
        keepLockForRun(defaults_);
        emit defaults_.changed(lockKey);
    }
    return status;
}

} // namespace velmo
