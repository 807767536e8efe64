#include "support/stale_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace velmo
{

bool removeStaleFile(const QString& path, const QRegularExpression& namePattern,
                     std::chrono::seconds minimumAge)
{
    if (!namePattern.match(QFileInfo(path).fileName()).hasMatch())
        return false;
    const QByteArray name = QFile::encodeName(path);
    struct stat status {
    };
    if (::lstat(name.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    if (::time(nullptr) - status.st_mtime < minimumAge.count())
        return false;
    return ::unlink(name.constData()) == 0;
}

int removeStaleFiles(const QString& folder, const QRegularExpression& namePattern,
                     std::chrono::seconds minimumAge)
{
    int removed = 0;
    const QStringList names = QDir(folder).entryList(
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString& name : names) {
        if (removeStaleFile(folder + '/' + name, namePattern, minimumAge))
            ++removed;
    }
    return removed;
}

} // namespace velmo
