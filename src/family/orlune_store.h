#pragma once

#include "family/orlune_identity.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>
#include <variant>

namespace velmo
{

using OrluneSettingValues = QMap<QString, QString>;

// A member's published station settings, as read from or written to the family "Settings" folder.
struct OrluneSettingsSnapshot {
    int schemaVersion = 1;
    OrluneIdentity source;
    QString updatedAtUTC;
    OrluneSettingValues values;

    bool operator==(const OrluneSettingsSnapshot&) const = default;
};

enum class OrluneStoreError { invalidIdentity, invalidSettings, fileSystem };

struct OrluneStoreFailure {
    OrluneStoreError error = OrluneStoreError::fileSystem;
    QString detail; // the file-system error, for fileSystem

    QString description() const;
    bool operator==(const OrluneStoreFailure&) const = default;
};

using OrluneStoreStatus = std::optional<OrluneStoreFailure>; // absent on success

// The family folder: shared station settings, folder rules and the family's time stamps. Stateless.
namespace OrluneStore
{

inline const QString sharingPreference = QStringLiteral("orlune.settingsSharing.enabled");
inline constexpr qint64 maximumSnapshotBytes = 64'000;
inline constexpr int maximumValueCharacters = 160;

const QSet<QString>& allowedSettingKeys();
// Application Support / "Orlune"; nothing is created.
QString rootURL();
// ISO 8601 UTC with milliseconds, e.g. 2025-01-02T03:04:05.678Z.
QString timestamp(const QDateTime& date = QDateTime::currentDateTimeUtc());
bool validComponent(const QString& text);

OrluneStoreStatus validateSettings(const OrluneSettingValues& values);
// Creates the folder and its missing parents with 0700; an existing folder is accepted unchanged.
OrluneStoreStatus createPrivateDirectory(const QString& path);

OrluneStoreStatus publishSettings(const OrluneSettingValues& values, const OrluneIdentity& identity,
                                  const QString& root = rootURL());
// The valid snapshots of every member, this one's included, sorted by appID; unusable files are skipped.
std::variant<QList<OrluneSettingsSnapshot>, OrluneStoreFailure>
settingsSnapshots(const QString& root = rootURL());
OrluneStoreStatus stopPublishing(const OrluneIdentity& identity, const QString& root = rootURL());
// The temporaries of this member's own "<appID>.json" (DurableFiles::temporaryNames) in the "Settings"
// folder, by their names alone; other members' files are theirs. A sweep's listing, apart from the removal.
QStringList ownTemporaries(const OrluneIdentity& identity, const QString& root = rootURL());
// Of `found`, removes those still of this member's temporary names and stale, left by a write that never
// finished. Answers how many it removed. Run where the snapshot is written (the settings queue), so a write
// under way keeps its temporary.
int removeStaleTemporaries(const OrluneIdentity& identity, const QStringList& found);

} // namespace OrluneStore

} // namespace velmo
