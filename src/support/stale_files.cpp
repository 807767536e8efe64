#include "support/stale_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace velmo
{

namespace
{
// The file at `name` if it is a regular file of this user's, unchanged for `minimumAge`: a same-named file
// of another user's (in a shared folder) is never ours to remove.
bool removeIfStale(const QByteArray& name, std::chrono::seconds minimumAge)
{
    struct stat status {
    };
    if (::lstat(name.constData(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
        return false;
    if (::time(nullptr) - status.st_mtime < minimumAge.count())
        return false;
    return ::unlink(name.constData()) == 0;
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
    // Names only: a crowded folder costs one read of its entries, and only a name that matches is looked at.
    const QByteArray encodedFolder = QFile::encodeName(folder);
    DIR* entries = ::opendir(encodedFolder.constData());
    if (!entries)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(entries)) {
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (!namePattern.match(name).hasMatch())
            continue;
        if (removeIfStale(encodedFolder + '/' + entry->d_name, minimumAge))
            ++removed;
    }
    ::closedir(entries);
    return removed;
}

bool holdsFileNamed(const QString& folder, const QRegularExpression& namePattern)
{
    return !QDir(folder)
                .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort)
                .filter(namePattern)
                .isEmpty();
}

} // namespace velmo
