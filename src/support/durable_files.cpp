#include "support/durable_files.h"

#include "support/stale_files.h"
#include "support/system_error_text.h"
#include "support/uuid.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo::DurableFiles
{

namespace
{

Q_LOGGING_CATEGORY(durableFilesLog, "velmo.files")

std::atomic<FolderSync> replacedFolderSync{nullptr};

QString errorText(int posixError)
{
    return qt_error_string(posixError);
}

bool syncFile(const QByteArray& name, int& error)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    error = synced ? 0 : errno;
    ::close(fd);
    return synced;
}

QString nameTag(const QString& fileName)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(fileName.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
}

} // namespace

QString temporaryPathFor(const QString& path)
{
    const QFileInfo target(path);
    const QString name = u'.' + temporaryPrefix + nameTag(target.fileName()) + u'-' + newUUIDText();
    return target.dir().filePath(name);
}

QRegularExpression temporaryNames(const QString& fileName)
{
    return QRegularExpression(QStringLiteral("^(?:\\.%1%2-%4|%3\\.tmp-%4)$")
                                  .arg(QRegularExpression::escape(temporaryPrefix), nameTag(fileName),
                                       QRegularExpression::escape(fileName), uuidNamePattern));
}

bool syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Once the rename has happened the file holds the new bytes: a failed flush of the folder only puts their
// survival of a power cut right now in doubt, so it is logged and the write counts as done.
void flushFolderAfterRename(const QString& path)
{
    const FolderSync replaced = replacedFolderSync.load();
    const QString folder = QFileInfo(path).absolutePath();
    if (!(replaced ? replaced(folder) : syncFolder(folder)))
        qCWarning(durableFilesLog, "Wrote %s but could not flush its folder: %s",
                  QFile::encodeName(path).constData(), qPrintable(qt_error_string(errno)));
}

std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes, unsigned mode,
                                       bool exactMode)
{
    const std::optional<QString> failed = writeAtomicallyUnflushed(path, bytes, mode, exactMode);
    if (!failed)
        flushFolderAfterRename(path);
    return failed;
}

std::optional<QString> writeAtomicallyUnflushed(const QString& path, const QByteArray& bytes, unsigned mode,
                                                bool exactMode, const std::function<bool()>& beforeRename)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = QFile::encodeName(temporaryPathFor(path));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return errorText(errno);
    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temporary.constData());
        return std::optional<QString>(errorText(error));
    };
    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return fail(count < 0 ? errno : EIO);
        written += count;
    }
    if ((exactMode && ::fchmod(fd, mode) != 0) || ::fsync(fd) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return errorText(error);
    }
    if (beforeRename && !beforeRename()) {
        ::unlink(temporary.constData());
        return QStringLiteral("The file changed while the new one was written.");
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return errorText(error);
    }
    return std::nullopt;
}

std::optional<QString> writePrivately(const QString& path, const QByteArray& bytes)
{
    return writeAtomically(path, bytes, 0600, true);
}

std::optional<FolderFailure> makePrivateFolder(const QString& folder, ExistingFolder existing)
{
    const QString target = QDir::cleanPath(QDir(folder).absolutePath());
    QStringList missing;
    for (QString current = target; !QFileInfo(current).isDir();) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            break;
        current = parent;
    }
    for (const QString& made : missing) {
        const QByteArray name = QFile::encodeName(made);
        if (::mkdir(name.constData(), 0700) != 0) {
            if (errno == EEXIST && QFileInfo(made).isDir())
                continue;
            return FolderFailure{made, systemErrorText(errno)};
        }
        // The umask may only take bits away; this keeps exactly owner access.
        ::chmod(name.constData(), 0700);
    }
    if (existing == ExistingFolder::keep)
        return std::nullopt;
    const QByteArray name = QFile::encodeName(target);
    struct stat info {
    };
    if (::stat(name.constData(), &info) != 0)
        return FolderFailure{target, systemErrorText(errno)};
    if (!S_ISDIR(info.st_mode))
        return FolderFailure{target, systemErrorText(ENOTDIR)};
    if ((info.st_mode & 0077) != 0 && ::chmod(name.constData(), info.st_mode & 0700) != 0)
        return FolderFailure{target, systemErrorText(errno)};
    return std::nullopt;
}

std::optional<QString> moveIntoPlace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    int error = 0;
    if (!syncFile(source, error))
        return errorText(error);
    if (::rename(source.constData(), QFile::encodeName(to).constData()) != 0)
        return errorText(errno);
    flushFolderAfterRename(to);
    return std::nullopt;
}

void setFolderSyncForTesting(FolderSync sync)
{
    replacedFolderSync.store(sync);
}

} // namespace velmo::DurableFiles
