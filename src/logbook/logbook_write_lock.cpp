/*
 * Takes a logbook file's write lock in two layers: first a mutex per absolute path from a
 * process-wide registry, then a blocking exclusive flock on the file's ".lock" sibling.
 */
#include "logbook/logbook_write_lock.h"

#include "logbook/durable_file.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace velmo
{

namespace
{
std::shared_ptr<std::mutex> processLockFor(const QString& path)
{
    static std::mutex registryLock;
    static QHash<QString, std::shared_ptr<std::mutex>> locks;
    std::lock_guard guard(registryLock);
    // The first use of a path inserts a null entry that is filled here; entries are never removed,
    // so every store of one path shares one mutex.
    auto& lock = locks[path];
    if (!lock)
        lock = std::make_shared<std::mutex>();
    return lock;
}
} // namespace

LogbookWriteLock::LogbookWriteLock(const QString& filePath)
{
    const QFileInfo info(filePath);
    processLock_ = processLockFor(info.absoluteFilePath());
    guard_ = std::unique_lock(*processLock_);
    if (!DurableFile::makePrivateFolder(info.absolutePath()))
        return;
    const QByteArray lockPath = QFile::encodeName(info.absoluteFilePath() + QStringLiteral(".lock"));
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

LogbookWriteLock::~LogbookWriteLock()
{
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

} // namespace velmo
