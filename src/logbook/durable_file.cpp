#include "logbook/durable_file.h"

#include "support/durable_files.h"
#include "support/uuid.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo
{

namespace
{
const QString temporaryInfix = QStringLiteral(".tmp-");

Q_LOGGING_CATEGORY(durableFileLog, "velmo.logbook.file")

std::atomic<DurableFile::FolderSync> folderSync{nullptr};

bool syncFolder(const QString& folder)
{
    const DurableFile::FolderSync replaced = folderSync.load();
    return replaced ? replaced(folder) : DurableFiles::syncFolder(folder);
}

// The new file beside the old one, flushed and closed; the answer is the POSIX error, or 0.
int writeTemporary(const QByteArray& name, const QByteArray& bytes)
{
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    qint64 written = 0;
    int error = 0;
    while (written < bytes.size() && error == 0) {
        const ssize_t count = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            error = count < 0 ? errno : EIO;
        else
            written += count;
    }
    if (error == 0 && (::fchmod(fd, 0600) != 0 || ::fsync(fd) != 0))
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

} // namespace

void DurableFile::setFolderSyncForTesting(FolderSync sync)
{
    folderSync.store(sync);
}

bool DurableFile::makePrivateFolder(const QString& folder)
{
    const QString absolute = QDir(folder).absolutePath();
    if (!QFileInfo(absolute).isDir()) {
        const QString parent = QFileInfo(absolute).absolutePath();
        if (parent != absolute && !QFileInfo(parent).isDir() && !QDir().mkpath(parent))
            return false;
        if (::mkdir(QFile::encodeName(absolute).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat info {
    };
    if (::stat(QFile::encodeName(absolute).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // Contacts are the operator's own: nobody else may list or open them.
    if ((info.st_mode & 0077) != 0 &&
        ::chmod(QFile::encodeName(absolute).constData(), info.st_mode & 0700) != 0)
        return false;
    return true;
}

bool DurableFile::writeAtomically(const QString& path, const QByteArray& bytes, QString* errorText)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = QFile::encodeName(path + temporaryInfix + newUUIDText());
    int error = writeTemporary(temporary, bytes);
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        if (errorText)
            *errorText = qt_error_string(error);
        return false;
    }
    // The new file is in place; only its survival of a power cut right now is in doubt.
    if (!syncFolder(QFileInfo(path).absolutePath()))
        qCWarning(durableFileLog, "Wrote %s but could not flush its folder: %s", target.constData(),
                  qPrintable(qt_error_string(errno)));
    return true;
}

void DurableFile::removeStaleTemporaries(const QString& path)
{
    const QFileInfo info(path);
    QDir folder(info.absolutePath());
    // Earlier builds named the temporary with six random characters, the shared writer with a UUID.
    const QStringList stale = folder.entryList(
        {info.fileName() + temporaryInfix + QStringLiteral("??????"),
         info.fileName() + temporaryInfix + QStringLiteral("????????-????-????-????-????????????")},
        QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : stale)
        folder.remove(name);
}

} // namespace velmo
