#include "family/log_export.h"

#include "support/json_reading.h"
#include "support/stale_files.h"
#include "support/temporary_files.h"
#include "support/uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>

namespace velmo::LogExport
{

namespace
{
const QRegularExpression& archiveNames()
{
    static const QRegularExpression name(QStringLiteral("^\\.Orlune-Logs-(%1)\\.zip$").arg(uuidNamePattern));
    return name;
}

} // namespace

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

QString archiveLockPath(const QString& archivePath)
{
    const QRegularExpressionMatch named = archiveNames().match(QFileInfo(archivePath).fileName());
    std::error_code error;
    const std::filesystem::path folder = TemporaryFiles::folder(error);
    if (!named.hasMatch() || error)
        return {};
    return QFile::decodeName(folder.c_str()) + '/' +
           QString::fromUtf8(TemporaryFiles::logExportLockPrefix.data(),
                             qsizetype(TemporaryFiles::logExportLockPrefix.size())) +
           named.captured(1) + ".lock";
}

ArchiveLock::ArchiveLock(const QString& archivePath) : path_(QFile::encodeName(archiveLockPath(archivePath)))
{
    if (path_.isEmpty())
        return;
    fd_ = ::open(path_.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0)
        release();
}

ArchiveLock::~ArchiveLock()
{
    release();
}

void ArchiveLock::release()
{
    if (fd_ < 0)
        return;
    ::unlink(path_.constData());
    ::close(fd_);
    fd_ = -1;
}

QString temporaryArchivePath(const QString& destination)
{
    const QFileInfo info(destination);
    return info.absolutePath() + "/.Orlune-Logs-" + newUUIDText() + ".zip";
}

namespace
{

enum class Builder { running, gone, unknown };

// Whether an export still builds `archivePath`: its lock held (running), free (gone: the lock's file is
// removed while held), or no lock's file (unknown: a build that took none, or a temporary folder cleared
// since).
Builder builderOf(const QString& archivePath)
{
    const QByteArray lock = QFile::encodeName(archiveLockPath(archivePath));
    if (lock.isEmpty())
        return Builder::unknown;
    const int fd = ::open(lock.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return Builder::unknown;
    Builder builder = Builder::gone;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        builder = errno == EWOULDBLOCK ? Builder::running : Builder::unknown;
    else
        ::unlink(lock.constData());
    ::close(fd);
    return builder;
}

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
    int removed = 0;
    // Nothing listed, nothing to sweep: start-up takes no lock and never waits on a file another program
    // is rewriting.
    if (pendingArchives(defaults).isEmpty())
        return removed;
    changePendingArchives(defaults, [&](QStringList& paths) {
        QStringList kept;
        for (const QString& path : std::as_const(paths)) {
            const QFileInfo info(path);
            const bool ours = info.isAbsolute() && archiveNames().match(info.fileName()).hasMatch();
            switch (ours ? builderOf(path) : Builder::unknown) {
            case Builder::running:
                kept.append(path); // zip may not have made it yet: listed until its export ends
                break;
            case Builder::gone:
                if (removeStaleFile(path, archiveNames(), std::chrono::seconds(0)))
                    ++removed;
                break;
            case Builder::unknown:
                if (removeStaleFile(path, archiveNames()))
                    ++removed;
                else if (ours && QFileInfo::exists(path))
                    kept.append(path); // still young: perhaps another running copy's export
                break;
            }
        }
        paths = kept;
    });
    return removed;
}

} // namespace velmo::LogExport
