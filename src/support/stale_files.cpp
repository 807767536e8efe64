#include "support/stale_files.h"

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

namespace
{
// Calls `take(name)` for each name directly in `folder` that may be a regular file and matches `namePattern`.
// Names only: a crowded folder costs one read of its entries, and only a name that matches is looked at.
template <typename Take> void eachFileNamed(const QByteArray& folder, const QRegularExpression& namePattern, Take take)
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
} // namespace

int removeStaleFiles(const QString& folder, const QRegularExpression& namePattern,
                     std::chrono::seconds minimumAge)
{
    const QByteArray encodedFolder = QFile::encodeName(folder);
    int removed = 0;
    eachFileNamed(encodedFolder, namePattern, [&](const char* name) {
        if (removeIfStale(encodedFolder + '/' + name, minimumAge))
            ++removed;
    });
    return removed;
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
