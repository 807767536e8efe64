#include "logbook/durable_file.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo
{

namespace
{
const QString temporaryInfix = QStringLiteral(".tmp-");

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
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
} // namespace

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
    struct stat info {};
    if (::stat(QFile::encodeName(absolute).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // Contacts are the operator's own: nobody else may list or open them.
    if ((info.st_mode & 0077) != 0 && ::chmod(QFile::encodeName(absolute).constData(), info.st_mode & 0700) != 0)
        return false;
    return true;
}

bool DurableFile::writeAtomically(const QString& path, const QByteArray& bytes, QString* errorText)
{
    auto fail = [errorText] {
        if (errorText)
            *errorText = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    };
    const QString folder = QFileInfo(path).absolutePath();
    QByteArray pattern = QFile::encodeName(path + temporaryInfix + QStringLiteral("XXXXXX"));
    // mkstemp creates the file 0600.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return fail();
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const int savedErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(pattern.constData(), QFile::encodeName(path).constData()) != 0) {
        if (!written)
            errno = savedErrno;
        fail();
        ::unlink(pattern.constData());
        return false;
    }
    // The rename is durable only once the folder is on disk too.
    return syncFolder(folder) || fail();
}

void DurableFile::removeStaleTemporaries(const QString& path)
{
    const QFileInfo info(path);
    QDir folder(info.absolutePath());
    const QStringList stale = folder.entryList({info.fileName() + temporaryInfix + QStringLiteral("??????")},
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : stale)
        folder.remove(name);
}

} // namespace velmo
