/*
 * Reads and writes the family members' station-settings snapshots in the "Settings" folder under
 * the family root, one JSON file per member named after its appID. Publishing checks the identity
 * and the values, makes the folder private, then writes the encoded snapshot through DurableFiles.
 * Listing passes each candidate file through checks on its size, on being a symlink, and on its
 * schema, name, values and shown texts, skips any that fail, and sorts the rest by appID.
 * Withdrawing unlinks only this member's file, and the temporary helpers find and remove leftovers
 * of this member's interrupted writes. Failures return as OrluneStoreFailure values whose
 * description() is the sentence shown.
 */
#include "family/orlune_store.h"

#include "family/private_files.h"
#include "support/app_paths.h"
#include "support/durable_files.h"
#include "support/graphemes.h"
#include "support/isolated_text.h"
#include "support/json_reading.h"
#include "support/json_writer.h"
#include "support/stale_files.h"
#include "support/system_error_text.h"
#include "support/text_bounds.h"
#include "support/text_characters.h"
#include "support/time_formats.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo
{

// The two refusals have fixed sentences; a fileSystem failure carries the sentence
// fileSystemFailure built in detail, which is also returned for a value outside the enum.
QString OrluneStoreFailure::description() const
{
    switch (error) {
    case OrluneStoreError::invalidIdentity:
        return QStringLiteral("This application's ID cannot name a file in the family folder.");
    case OrluneStoreError::invalidSettings:
        return QStringLiteral("The station settings are not valid for sharing.");
    case OrluneStoreError::fileSystem:
        return detail;
    }
    return detail;
}

namespace OrluneStore
{

namespace
{

const QString settingsFolder = QStringLiteral("Settings");

OrluneStoreFailure invalid(OrluneStoreError error)
{
    return OrluneStoreFailure{error, {}};
}

// Only the last path component is named, isolated from the surrounding text. For example,
// root/Settings/x.json is shown as “x.json”.
OrluneStoreFailure fileSystemFailure(const QString& what, const QString& path, const QString& error)
{
    return OrluneStoreFailure{
        OrluneStoreError::fileSystem,
        QStringLiteral("%1 “%2”: %3").arg(what, isolatedText(QFileInfo(path).fileName()), error)};
}

// A callsign needs 3 to 24 graphemes drawn only from uppercase ASCII letters, digits and '/', with
// at least one digit and one letter. For example, "K1ABC" passes, "ABCD" fails for lack of a
// digit, and "k1abc" fails on the lowercase letters.
bool validCallsign(const QString& call)
{
    static const QString allowed = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/");
    const qsizetype length = graphemeCount(call);
    if (length < 3 || length > 24)
        return false;
    bool digit = false;
    bool letter = false;
    for (const QChar c : call) {
        if (!allowed.contains(c))
            return false;
        digit = digit || c.isDigit();
        letter = letter || c.isLetter();
    }
    return digit && letter;
}

// The text must be an optional sign followed by digits before it is converted. "+05" reads as 5
// and passes, "-3" has the right shape but is below 1, and a digit run too long for qint64 fails
// through ok.
bool zoneWithin(const QString& text, qint64 highest)
{
    static const QRegularExpression shape(QStringLiteral("^[+-]?[0-9]+$"));
    if (!shape.match(text).hasMatch())
        return false;
    bool ok = false;
    const qint64 zone = text.toLongLong(&ok);
    return ok && zone >= 1 && zone <= highest;
}

// A text another app wrote, bounded by its size as well as its characters: a value of one letter under
// thousands of combining marks is one character, yet takes seconds to lay out in the Settings window. It is
// one line of characters a file can carry, as a contact's fields are.
bool withinTextBounds(const QString& text)
{
    return TextBounds::fault(text, maximumValueCharacters) == TextBounds::Fault::none &&
           TextCharacters::singleLineFault(text) == TextCharacters::Fault::none;
}

// What the Settings window shows of a snapshot besides its values: the source's names and the time.
bool shownTextsWithinBounds(const OrluneSettingsSnapshot& snapshot)
{
    const OrluneIdentity& source = snapshot.source;
    return withinTextBounds(source.appName) && withinTextBounds(source.appVersion) &&
           withinTextBounds(source.appBuild) && withinTextBounds(snapshot.updatedAtUTC);
}

// Any parse error, a non-object document, a fractional or non-numeric schemaVersion, a missing
// string time, a missing values object or an incomplete source rejects the whole file. The schema
// number itself is checked by the listing.
std::optional<OrluneSettingsSnapshot> decodeSnapshot(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = readJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue version = object.value("schemaVersion");
    const QJsonValue updated = object.value("updatedAtUTC");
    const QJsonValue values = object.value("values");
    const std::optional<OrluneIdentity> source = OrluneIdentity::fromJson(object.value("source"));
    if (!version.isDouble() || version.toDouble() != double(version.toInteger()) || !updated.isString() ||
        !values.isObject() || !source)
        return std::nullopt;
    OrluneSettingsSnapshot snapshot;
    snapshot.schemaVersion = int(version.toInteger());
    snapshot.source = *source;
    snapshot.updatedAtUTC = updated.toString();
    const QJsonObject valueObject = values.toObject();
    // A single value that is not a string rejects the snapshot rather than being dropped, so no
    // partial set of values is ever offered for import.
    for (auto it = valueObject.begin(); it != valueObject.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        snapshot.values.insert(it.key(), it.value().toString());
    }
    return snapshot;
}

// The values come from a QMap, so their keys are written in sorted order. The output is compact,
// with slashes escaped.
QByteArray encodeSnapshot(const OrluneSettingsSnapshot& snapshot)
{
    QJsonObject values;
    for (auto it = snapshot.values.cbegin(); it != snapshot.values.cend(); ++it)
        values.insert(it.key(), it.value());
    const QJsonObject object{{"schemaVersion", snapshot.schemaVersion},
                             {"source", snapshot.source.toJson()},
                             {"updatedAtUTC", snapshot.updatedAtUTC},
                             {"values", values}};
    return writeJson(object, JsonWriteOptions{.pretty = false, .escapeSlashes = true});
}

// The appID is placed into the path unchecked. Callers first pass it through validComponent, so it
// cannot contain '/' or be "..".
QString snapshotPath(const QString& root, const QString& appID)
{
    return root + '/' + settingsFolder + '/' + appID + ".json";
}

} // namespace

const QSet<QString>& allowedSettingKeys()
{
    static const QSet<QString> keys{"station.callsign", "station.grid",   "station.operatorName",
                                    "station.qthCity",  "station.cqZone", "station.ituZone",
                                    "station.iota"};
    return keys;
}

QString rootURL()
{
    return AppPaths::orluneFolder();
}

QString timestamp(const QDateTime& date)
{
    return iso8601UTC(date, true);
}

// A file-name component is non-empty, not "." or "..", at most 100 UTF-8 bytes, and limited to
// ASCII letters, digits, '.', '_' and '-'. For example, "net.orlune.velmo-varovoz" passes.
bool validComponent(const QString& text)
{
    if (text.isEmpty() || text == "." || text == "..")
        return false;
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() > 100)
        return false;
    return std::all_of(bytes.begin(), bytes.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '_' || c == '-';
    });
}

// An empty map is valid, and each empty value skips its format check. The size test first refuses
// more entries than there are allowed keys.
OrluneStoreStatus validateSettings(const OrluneSettingValues& values)
{
    const auto refused = invalid(OrluneStoreError::invalidSettings);
    if (values.size() > allowedSettingKeys().size())
        return refused;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!allowedSettingKeys().contains(it.key()))
            return refused;
    }
    for (const QString& value : values) {
        if (!withinTextBounds(value))
            return refused;
    }
    const QString call = values.value("station.callsign");
    if (!call.isEmpty() && !validCallsign(call))
        return refused;
    // The match is case-sensitive: "JO62" and "JO62QM" pass, while "JO62qm" is refused.
    static const QRegularExpression grid(QStringLiteral("^[A-R]{2}[0-9]{2}([A-X]{2})?$"));
    const QString locator = values.value("station.grid");
    if (!locator.isEmpty() && !grid.match(locator).hasMatch())
        return refused;
    // Each zone is checked on its own: an ITU zone must be valid even when no CQ zone is given.
    const QString cqZone = values.value("station.cqZone");
    if (!cqZone.isEmpty() && !zoneWithin(cqZone, 40))
        return refused;
    const QString ituZone = values.value("station.ituZone");
    if (!ituZone.isEmpty() && !zoneWithin(ituZone, 90))
        return refused;
    return std::nullopt;
}

OrluneStoreStatus createPrivateDirectory(const QString& path)
{
    if (const auto failure = DurableFiles::makePrivateFolder(path))
        return fileSystemFailure(QStringLiteral("Could not create the folder"), failure->folder,
                                 failure->error);
    return std::nullopt;
}

// Checks run before anything is touched: a bad identity or bad values leave the folder and any
// earlier snapshot as they were. The snapshot is stamped with the current UTC time as schema 1.
OrluneStoreStatus publishSettings(const OrluneSettingValues& values, const OrluneIdentity& identity,
                                  const QString& root)
{
    if (!validComponent(identity.appID))
        return invalid(OrluneStoreError::invalidIdentity);
    if (auto failure = validateSettings(values))
        return failure;
    if (auto failure = createPrivateDirectory(root + '/' + settingsFolder))
        return failure;
    const OrluneSettingsSnapshot snapshot{1, identity, timestamp(), values};
    const QString path = snapshotPath(root, identity.appID);
    if (auto error = DurableFiles::writePrivately(path, encodeSnapshot(snapshot)))
        return fileSystemFailure(QStringLiteral("Could not write"), path, *error);
    return std::nullopt;
}

std::variant<QList<OrluneSettingsSnapshot>, OrluneStoreFailure> settingsSnapshots(const QString& root)
{
    const QString folder = root + '/' + settingsFolder;
    const QFileInfo folderInfo(folder);
    // A folder that does not exist yet means no member has shared, which gives an empty list
    // rather than a failure.
    if (!folderInfo.exists())
        return QList<OrluneSettingsSnapshot>{};
    QDir directory(folder);
    // A path that is not a directory, or one that cannot be read, is reported with the ENOTDIR
    // text.
    if (!folderInfo.isDir() || !directory.isReadable())
        return fileSystemFailure(QStringLiteral("Could not list"), folder, systemErrorText(ENOTDIR));
    const QStringList names = directory.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    QList<OrluneSettingsSnapshot> snapshots;
    for (const QString& name : names) {
        // Only names ending in ".json" are candidates, so temporaries under other names are passed
        // over.
        if (QFileInfo(name).suffix() != "json")
            continue;
        const QString path = folder + '/' + name;
        struct stat status {
        };
        // lstat skips symlinks and oversized files before anything is opened.
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || S_ISLNK(status.st_mode) ||
            status.st_size > maximumSnapshotBytes)
            continue;
        const std::optional<QByteArray> bytes = PrivateFiles::readRegularFile(path, maximumSnapshotBytes);
        // The size is checked again after reading, because the file may have grown since the
        // lstat.
        if (!bytes || bytes->size() > maximumSnapshotBytes)
            continue;
        const std::optional<OrluneSettingsSnapshot> snapshot = decodeSnapshot(*bytes);
        // The file name must equal the appID it declares plus ".json", so one member's file cannot
        // present itself as another member. A non-empty status from validateSettings counts as a
        // rejection.
        if (!snapshot || snapshot->schemaVersion != 1 || !validComponent(snapshot->source.appID) ||
            name != snapshot->source.appID + ".json" || validateSettings(snapshot->values) ||
            !shownTextsWithinBounds(*snapshot))
            continue;
        snapshots.append(*snapshot);
    }
    // The order by appID is the same on every listing, whatever order the directory returns its
    // entries in.
    std::stable_sort(snapshots.begin(), snapshots.end(),
                     [](const auto& a, const auto& b) { return a.source.appID < b.source.appID; });
    return snapshots;
}

OrluneStoreStatus stopPublishing(const OrluneIdentity& identity, const QString& root)
{
    if (!validComponent(identity.appID))
        return invalid(OrluneStoreError::invalidIdentity);
    const QString path = snapshotPath(root, identity.appID);
    const QByteArray name = QFile::encodeName(path);
    // A file that is already gone (ENOENT) counts as withdrawn, so turning sharing off twice
    // succeeds both times.
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
        return fileSystemFailure(QStringLiteral("Could not remove"), path, systemErrorText(errno));
    return std::nullopt;
}

namespace
{
// The pattern matches only the temporary names of this member's own "<appID>.json".
QRegularExpression ownTemporaryNames(const OrluneIdentity& identity)
{
    return DurableFiles::temporaryNames(identity.appID + QStringLiteral(".json"));
}
} // namespace

QStringList ownTemporaries(const OrluneIdentity& identity, const QString& root)
{
    // An appID that cannot name a file gives an empty list, with nothing looked up.
    if (!validComponent(identity.appID))
        return {};
    return filesNamed(root + '/' + settingsFolder, ownTemporaryNames(identity));
}

int removeStaleTemporaries(const OrluneIdentity& identity, const QStringList& found)
{
    if (!validComponent(identity.appID))
        return 0;
    // Each entry in found is matched against the pattern again before removal. An invalid appID
    // removes nothing and returns 0.
    return removeStaleFiles(found, ownTemporaryNames(identity));
}

} // namespace OrluneStore

} // namespace velmo
