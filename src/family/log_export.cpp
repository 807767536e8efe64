#include "family/log_export.h"

#include "support/json_reading.h"
#include "support/stale_files.h"
#include "support/uuid.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <functional>

namespace velmo::LogExport
{

ToolProcessRequest zipRequest(const QString& familyRoot, const QString& archivePath,
                              const QString& zipProgram)
{
    ToolProcessRequest request;
    request.executable = zipProgram;
    request.arguments = {"-r", "-q", "-y", QFileInfo(archivePath).absoluteFilePath(), "Logs"};
    request.environment = AsyncToolProcess::currentEnvironment();
    request.workingDirectory = familyRoot;
    return request;
}

QString temporaryArchivePath(const QString& destination)
{
    const QFileInfo info(destination);
    return info.absolutePath() + "/.Orlune-Logs-" + newUUIDText() + ".zip";
}

namespace
{

QStringList pathsIn(const std::optional<QByteArray>& json)
{
    QStringList paths;
    for (const QJsonValue& value : readJson(json.value_or("")).array())
        if (value.isString())
            paths.append(value.toString());
    return paths;
}

// One read-modify-write of the list under the settings lock, so an archive another running copy listed
// meanwhile is never dropped.
void changePendingArchives(UserDefaults& defaults, const std::function<void(QStringList&)>& change)
{
    defaults.edit([&](UserDefaults::Edit& values) {
        QStringList paths = pathsIn(values.json(pendingArchivesKey));
        change(paths);
        // Neither writes when the stored text is already the one meant.
        if (paths.isEmpty())
            values.remove(pendingArchivesKey);
        else
            values.setJson(pendingArchivesKey,
                           QJsonDocument(QJsonArray::fromStringList(paths)).toJson(QJsonDocument::Compact));
    });
}

} // namespace

void rememberArchive(UserDefaults& defaults, const QString& archivePath)
{
    changePendingArchives(defaults, [&](QStringList& paths) {
        if (!paths.contains(archivePath))
            paths.append(archivePath);
    });
}

void forgetArchive(UserDefaults& defaults, const QString& archivePath)
{
    changePendingArchives(defaults, [&](QStringList& paths) { paths.removeAll(archivePath); });
}

QStringList pendingArchives(const UserDefaults& defaults)
{
    return pathsIn(defaults.json(pendingArchivesKey));
}

int removeLeftoverArchives(UserDefaults& defaults)
{
    static const QRegularExpression name(QStringLiteral("^\\.Orlune-Logs-%1\\.zip$").arg(uuidNamePattern));
    int removed = 0;
    // Nothing listed, nothing to sweep: start-up takes no lock and never waits on a file another program
    // is rewriting.
    if (pendingArchives(defaults).isEmpty())
        return removed;
    changePendingArchives(defaults, [&](QStringList& paths) {
        QStringList kept;
        for (const QString& path : std::as_const(paths)) {
            if (removeStaleFile(path, name))
                ++removed;
            else if (QFileInfo(path).isAbsolute() && QFileInfo::exists(path) &&
                     name.match(QFileInfo(path).fileName()).hasMatch())
                kept.append(path); // still young: perhaps another running copy's export
        }
        paths = kept;
    });
    return removed;
}

} // namespace velmo::LogExport
