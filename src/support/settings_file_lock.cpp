#include "support/settings_file_lock.h"

#include "support/file_lock_wait.h"
#include "support/settings_file_reading.h"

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
    const std::optional<SettingsFileIdentity> identity = settingsFileIdentity(path);
    if (!identity)
        return std::nullopt;
    return identity->modifiedNanoseconds / 1'000'000;
}

std::optional<SettingsFileIdentity> keepModificationTimeRising(const QString& path,
                                                               std::optional<qint64> replacedMilliseconds)
{
    const std::optional<SettingsFileIdentity> identity = settingsFileIdentity(path);
    if (!identity || !replacedMilliseconds ||
        identity->modifiedNanoseconds / 1'000'000 > *replacedMilliseconds)
        return identity;
    const qint64 next = *replacedMilliseconds + 1;
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(next / 1000), long(next % 1000) * 1'000'000}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
    return settingsFileIdentity(path);
}

} // namespace velmo
