/*
 * Takes a logbook file's write lock in two layers, a per-path mutex for this process and then a
 * flock on a sibling ".lock" file for other processes, and removes the temporaries that
 * interrupted writes leave. On failure the constructor records why in refusal_ and leaves fd_ at
 * -1, so held() is the test of success. Cleanup runs either under a lock already held or, at
 * start, with a zero-wait lock of its own.
 */
#include "logbook/file/logbook_write_lock.h"

#include "support/durable_files.h"
#include "support/file_lock_wait.h"
#include "support/stale_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <cerrno>
#include <sys/file.h>
#include <unistd.h>

namespace velmo
{

namespace
{
// One mutex per absolute path, created on first request and kept in the registry; the shared_ptr
// keeps it alive while any lock object uses it.
std::shared_ptr<std::mutex> processLockFor(const QString& path)
{
    static std::mutex registryLock;
    static QHash<QString, std::shared_ptr<std::mutex>> locks;
    std::lock_guard guard(registryLock);
    auto& lock = locks[path];
    if (!lock)
        lock = std::make_shared<std::mutex>();
    return lock;
}

} // namespace

LogbookWriteLock::LogbookWriteLock(const QString& filePath, std::chrono::milliseconds wait)
    : filePath_(filePath)
{
    const QFileInfo info(filePath);
    processLock_ = processLockFor(info.absoluteFilePath());
    // Held until destruction, even when the lock is refused below.
    guard_ = std::unique_lock(*processLock_);
    // Contacts are the operator's own: nobody else may list or open them.
    if (const auto failed = DurableFiles::makePrivateFolder(info.absolutePath(),
                                                            DurableFiles::ExistingFolder::restrictToOwner)) {
        // Any other folder failure keeps the default refusal, writeFailed.
        if (failed->posixError == ENOSPC || failed->posixError == EDQUOT)
            refusal_ = LocalLogbookError::diskFull;
        return;
    }
    bool heldElsewhere = false;
    // The deadline is taken once the mutex is held, so waiting for this process's own writers does
    // not shorten the flock wait.
    fd_ = openLockedFile(info.absoluteFilePath() + QStringLiteral(".lock"),
                         std::chrono::steady_clock::now() + wait, &heldElsewhere);
    if (heldElsewhere)
        refusal_ = LocalLogbookError::logbookBusy;
}

namespace
{
// A logbook file's temporaries, in this writer's forms and in earlier builds' (six random characters after
// ".tmp-").
QRegularExpression temporaryNamesOf(const QString& fileName)
{
    // For "logbook.json" the second alternative matches "logbook.json.tmp-" followed by exactly
    // six characters.
    return QRegularExpression(
        QStringLiteral("%1|^%2\\.tmp-.{6}$")
            .arg(DurableFiles::temporaryNames(fileName).pattern(), QRegularExpression::escape(fileName)));
}
} // namespace

void LogbookWriteLock::removeStaleTemporaries() const
{
    if (!held())
        return;
    // Under the lock no write of this file is under way, so its temporaries of any age are leftovers.
    const QFileInfo info(filePath_);
    // Age zero removes every match.
    removeStaleFiles(info.absolutePath(), temporaryNamesOf(info.fileName()), std::chrono::seconds(0));
}

QStringList LogbookWriteLock::temporariesOf(const QString& filePath)
{
    const QFileInfo info(filePath);
    return filesNamed(info.absolutePath(), temporaryNamesOf(info.fileName()));
}

void LogbookWriteLock::removeLeftoverTemporaries(const QString& filePath, const QStringList& found)
{
    // The lock is asked for with a zero wait, so this never blocks on another process.
    velmo::removeLeftoverTemporaries(found, temporaryNamesOf(QFileInfo(filePath).fileName()), [&filePath] {
        return LogbookWriteLock(filePath, std::chrono::milliseconds(0));
    });
}

LogbookWriteLock::~LogbookWriteLock()
{
    // The flock goes first; guard_ then unlocks the process mutex as the members are destroyed.
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

} // namespace velmo
