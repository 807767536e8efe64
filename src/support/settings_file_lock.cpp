/*
 * Takes the exclusive lock beside the settings file and keeps, in the lock file, a one-line record
 * of the settings file last put in place under it. A holder reads it with lastWrite and replaces
 * it with recordWrite; lastOwnWrite reads it without the lock, only from a lock file that
 * fileOfItsOwn accepts. keepModificationTimeRising moves a new file's time past the replaced
 * one's.
 */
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

namespace
{

// One line, so a reader that catches it half written finds no record rather than a wrong one.
constexpr char recordTag[] = "written";

QString lockPathOf(const QString& settingsPath)
{
    return QFileInfo(settingsPath).absoluteFilePath() + QStringLiteral(".write-lock");
}

std::optional<SettingsFileIdentity> recordIn(int fd)
{
    char buffer[160];
    const ssize_t count = ::pread(fd, buffer, sizeof buffer - 1, 0);
    if (count <= 0)
        return std::nullopt;
    buffer[count] = 0;
    const QList<QByteArray> fields = QByteArray(buffer, int(count)).split(' ');
    // Five fields: the tag, device, inode, size and modification nanoseconds, the last ending the
    // line; a record caught mid-write lacks that line break and is refused.
    if (fields.size() != 5 || fields[0] != recordTag || !fields[4].endsWith('\n'))
        return std::nullopt;
    SettingsFileIdentity identity;
    bool ok[4] = {};
    identity.device = fields[1].toULongLong(&ok[0]);
    identity.inode = fields[2].toULongLong(&ok[1]);
    identity.size = fields[3].toLongLong(&ok[2]);
    identity.modifiedNanoseconds = fields[4].trimmed().toLongLong(&ok[3]);
    if (!ok[0] || !ok[1] || !ok[2] || !ok[3])
        return std::nullopt;
    return identity;
}

} // namespace

SettingsFileLock::SettingsFileLock(const QString& settingsPath,
                                   std::chrono::steady_clock::time_point deadline)
{
    const QFileInfo info(settingsPath);
    // Without the folder no lock file can be made: the lock stays not held and neither flag is
    // set.
    if (!QDir().mkpath(info.absolutePath()))
        return;
    const QString lockPath = lockPathOf(settingsPath);
    // openLockedFile tries until `deadline`, and sets heldElsewhere_ when another holder kept the
    // lock past it.
    fd_ = openLockedFile(lockPath, deadline, &heldElsewhere_);
    if (fd_ >= 0 || heldElsewhere_)
        return;
    // Something is there that the lock's open refused (a missing one it would have made).
    struct stat status {
    };
    const QByteArray name = QFile::encodeName(lockPath);
    // Set only when something exists at the lock path that is no file of its own or is not
    // writable; a path that is simply missing leaves both flags false.
    recordUnusable_ = ::lstat(name.constData(), &status) == 0 &&
                      (!fileOfItsOwn(status) || ::access(name.constData(), W_OK) != 0);
}

std::optional<SettingsFileIdentity> SettingsFileLock::lastWrite() const
{
    return fd_ >= 0 ? recordIn(fd_) : std::nullopt;
}

void SettingsFileLock::recordWrite(const SettingsFileIdentity& written) const
{
    if (fd_ < 0)
        return;
    const QByteArray line = QByteArray(recordTag) + ' ' + QByteArray::number(written.device) + ' ' +
                            QByteArray::number(written.inode) + ' ' + QByteArray::number(written.size) + ' ' +
                            QByteArray::number(written.modifiedNanoseconds) + '\n';
    // Cleared first: a shorter line over a longer one would leave its tail.
    if (::ftruncate(fd_, 0) == 0)
        (void)!::pwrite(fd_, line.constData(), size_t(line.size()), 0);
}

std::optional<SettingsFileIdentity> lastOwnWrite(const QString& settingsPath)
{
    const int fd = ::open(QFile::encodeName(lockPathOf(settingsPath)).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    struct stat status {
    };
    std::optional<SettingsFileIdentity> identity;
    // A record with a second name may be another file's text: no record.
    if (::fstat(fd, &status) == 0 && fileOfItsOwn(status))
        identity = recordIn(fd);
    ::close(fd);
    return identity;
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
    // Example: 5'123'456'789 ns gives 5'123 ms, the fraction dropped.
    return identity->modifiedNanoseconds / 1'000'000;
}

std::optional<SettingsFileIdentity> keepModificationTimeRising(const QString& path,
                                                               std::optional<qint64> replacedMilliseconds)
{
    const std::optional<SettingsFileIdentity> identity = settingsFileIdentity(path);
    // Nothing to do when the file is missing, nothing was replaced, or its time in milliseconds is
    // already later.
    if (!identity || !replacedMilliseconds ||
        identity->modifiedNanoseconds / 1'000'000 > *replacedMilliseconds)
        return identity;
    // Example: replaced at 5'123 ms and the new file also reads 5'123 ms, so the time is set to
    // 5'124 ms (5 s and 124'000'000 ns); UTIME_OMIT leaves the access time alone.
    const qint64 next = *replacedMilliseconds + 1;
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(next / 1000), long(next % 1000) * 1'000'000}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
    // Stat again so the identity answered carries the time just set, or the unchanged one if
    // utimensat failed.
    return settingsFileIdentity(path);
}

} // namespace velmo
