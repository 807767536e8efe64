#include "logbook/durable_file.h"

#include "support/durable_files.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo
{

namespace
{
const QString temporaryInfix = QStringLiteral(".tmp-");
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
    const auto failure = DurableFiles::writeAtomically(path, bytes, 0600, true);
    if (failure && errorText)
        *errorText = *failure;
    return !failure;
}

void DurableFile::removeStaleTemporaries(const QString& path)
{
    const QFileInfo info(path);
    QDir folder(info.absolutePath());
    // Earlier builds named the temporary with six random characters, the shared writer with a UUID. (The
    // UUID's wildcards are written as '#' first: "??-" in a literal would be a trigraph.)
    const QString uuidWildcards = QStringLiteral("########-####-####-####-############").replace(u'#', u'?');
    const QStringList stale = folder.entryList({info.fileName() + temporaryInfix + QStringLiteral("??????"),
                                                info.fileName() + temporaryInfix + uuidWildcards},
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : stale)
        folder.remove(name);
}

} // namespace velmo
