#include "support/settings_file_lock.h"

#include "support/file_lock_wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo
{

SettingsFileLock::SettingsFileLock(const QString& settingsPath,
                                   std::chrono::steady_clock::time_point deadline)
{
    const QFileInfo info(settingsPath);
    if (!QDir().mkpath(info.absolutePath()))
        return;
    fd_ = openLockedFile(info.absoluteFilePath() + QStringLiteral(".write-lock"), deadline);
}

SettingsFileLock::~SettingsFileLock()
{
    if (fd_ < 0)
        return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
}

std::optional<qint64> modifiedMilliseconds(const QString& path)
{
    struct stat status {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000;
}

void keepModificationTimeRising(const QString& path, std::optional<qint64> replacedMilliseconds)
{
    const std::optional<qint64> now = modifiedMilliseconds(path);
    if (!now || !replacedMilliseconds || *now > *replacedMilliseconds)
        return;
    const qint64 next = *replacedMilliseconds + 1;
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(next / 1000), long(next % 1000) * 1'000'000}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

} // namespace velmo
