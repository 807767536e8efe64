#include "family/log_export.h"

#include "support/stale_files.h"
#include "support/uuid.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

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

QStringList pendingArchives(const UserDefaults& defaults)
{
    QStringList paths;
    for (const QJsonValue& value :
         QJsonDocument::fromJson(defaults.json(pendingArchivesKey).value_or("")).array())
        if (value.isString())
            paths.append(value.toString());
    return paths;
}

void storePendingArchives(UserDefaults& defaults, const QStringList& paths)
{
    if (paths.isEmpty()) {
        defaults.remove(pendingArchivesKey);
        return;
    }
    defaults.setJson(pendingArchivesKey,
                     QJsonDocument(QJsonArray::fromStringList(paths)).toJson(QJsonDocument::Compact));
}

} // namespace

void rememberArchive(UserDefaults& defaults, const QString& archivePath)
{
    QStringList paths = pendingArchives(defaults);
    if (!paths.contains(archivePath))
        storePendingArchives(defaults, paths << archivePath);
}

void forgetArchive(UserDefaults& defaults, const QString& archivePath)
{
    QStringList paths = pendingArchives(defaults);
    if (paths.removeAll(archivePath) > 0)
        storePendingArchives(defaults, paths);
}

int removeLeftoverArchives(UserDefaults& defaults)
{
    static const QRegularExpression name(QStringLiteral("^\\.Orlune-Logs-%1\\.zip$").arg(uuidNamePattern));
    int removed = 0;
    QStringList kept;
    for (const QString& path : pendingArchives(defaults)) {
        if (removeStaleFile(path, name))
            ++removed;
        else if (QFileInfo(path).isAbsolute() && QFileInfo::exists(path) &&
                 name.match(QFileInfo(path).fileName()).hasMatch())
            kept.append(path); // still young: perhaps another running copy's export
    }
    storePendingArchives(defaults, kept);
    return removed;
}

} // namespace velmo::LogExport
