#include "support/stale_files.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace velmo
{

namespace
{
// Whether `status` (an lstat of a file) is a regular file of this user's: a same-named file of another
// user's (in a shared folder) is never ours to remove.
bool ours(const struct stat& status)
{
    return S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
}

// The file at `name` if it is a regular file of this user's, unchanged for `minimumAge`.
bool removeIfStale(const QByteArray& name, std::chrono::seconds minimumAge)
{
    struct stat status {
    };
    if (::lstat(name.constData(), &status) != 0 || !ours(status))
        return false;
    if (::time(nullptr) - status.st_mtime < minimumAge.count())
        return false;
    return ::unlink(name.constData()) == 0;
}

enum class LockedFile { removed, kept, cannotTell };

// The file at `name`, a regular file of this user's that its writer locks while it writes, if no write holds
// it: removed with its lock held, so a writer that took the name a moment before finds it gone and writes
// another. `cannotTell` where the lock cannot be asked (a file system without locks, a file this user cannot
// open).
LockedFile removeIfUnheld(const QByteArray& name)
{
    struct stat status {
    };
    if (::lstat(name.constData(), &status) != 0 || !ours(status))
        return LockedFile::kept;
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return LockedFile::cannotTell;
    struct stat opened {
    };
    LockedFile answer = LockedFile::cannotTell;
    if (::fstat(fd, &opened) != 0 || opened.st_ino != status.st_ino || opened.st_dev != status.st_dev)
        answer = LockedFile::kept; // replaced meanwhile: left to the next sweep
    else if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        answer = ::unlink(name.constData()) == 0 ? LockedFile::removed : LockedFile::kept;
    else if (errno == EWOULDBLOCK)
        answer = LockedFile::kept; // a write under way
    ::close(fd);
    return answer;
}

// Calls `take(name)` for each name directly in `folder` that may be a regular file and matches `namePattern`.
// Names only: a crowded folder costs one read of its entries, and only a name that matches is looked at.
template <typename Take>
void eachFileNamed(const QByteArray& folder, const QRegularExpression& namePattern, Take take)
{
    DIR* entries = ::opendir(folder.constData());
    if (!entries)
        return;
    while (const dirent* entry = ::readdir(entries)) {
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
            continue;
        if (namePattern.match(QFile::decodeName(entry->d_name)).hasMatch())
            take(entry->d_name);
    }
    ::closedir(entries);
}

int sweep(const QString& folder, const QRegularExpression& namePattern, std::chrono::seconds minimumAge,
          const QRegularExpression* writtenUnderLock)
{
    const QByteArray encodedFolder = QFile::encodeName(folder);
    int removed = 0;
    eachFileNamed(encodedFolder, namePattern, [&](const char* name) {
        const QByteArray path = encodedFolder + '/' + name;
        if (writtenUnderLock && writtenUnderLock->match(QFile::decodeName(name)).hasMatch()) {
            const LockedFile answer = removeIfUnheld(path);
            if (answer == LockedFile::removed ||
                (answer == LockedFile::cannotTell && removeIfStale(path, minimumAge)))
                ++removed;
            return;
        }
        if (removeIfStale(path, minimumAge))
            ++removed;
    });
    return removed;
}
} // namespace

bool removeStaleFile(const QString& path, const QRegularExpression& namePattern,
                     std::chrono::seconds minimumAge)
{
    if (!namePattern.match(QFileInfo(path).fileName()).hasMatch())
        return false;
    return removeIfStale(QFile::encodeName(path), minimumAge);
}

int removeStaleFiles(const QString& folder, const QRegularExpression& namePattern,
                     std::chrono::seconds minimumAge)
{
    return sweep(folder, namePattern, minimumAge, nullptr);
}

int removeStaleFiles(const QString& folder, const QRegularExpression& namePattern,
                     std::chrono::seconds minimumAge, const QRegularExpression& writtenUnderLock)
{
    return sweep(folder, namePattern, minimumAge, &writtenUnderLock);
}

QStringList filesNamed(const QString& folder, const QRegularExpression& namePattern)
{
    const QByteArray encodedFolder = QFile::encodeName(folder);
    QStringList paths;
    eachFileNamed(encodedFolder, namePattern,
                  [&](const char* name) { paths.append(QFile::decodeName(encodedFolder + '/' + name)); });
    return paths;
}

int removeStaleFiles(const QStringList& paths, const QRegularExpression& namePattern,
                     std::chrono::seconds minimumAge, const QRegularExpression& writtenUnderLock)
{
    int removed = 0;
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        if (!writtenUnderLock.match(name).hasMatch()) {
            removed += removeStaleFile(path, namePattern, minimumAge) ? 1 : 0;
            continue;
        }
        const QByteArray encoded = QFile::encodeName(path);
        const LockedFile answer = removeIfUnheld(encoded);
        if (answer == LockedFile::removed ||
            (answer == LockedFile::cannotTell && removeIfStale(encoded, minimumAge)))
            ++removed;
    }
    return removed;
}

int removeStaleFiles(const QStringList& paths, const QRegularExpression& namePattern,
                     std::chrono::seconds minimumAge)
{
    int removed = 0;
    for (const QString& path : paths) {
        if (removeStaleFile(path, namePattern, minimumAge))
            ++removed;
    }
    return removed;
}

} // namespace velmo
