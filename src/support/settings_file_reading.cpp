/*
 * Reads the settings file without blocking and keeps one process's belief of what it holds.
 * readSettingsFile takes the file's identity before and after the read, so a rewrite under way
 * shows as unsteady. SettingsFileBelief tracks which identity it last saw and since when, passes
 * each reading to judgeSettingsReading with that age, and lets only a believed reading replace its
 * values; wrote sets the belief directly after a write under the lock.
 */
#include "support/settings_file_reading.h"

#include "support/ini_text.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo
{

namespace
{

SettingsFileIdentity identityOf(const struct stat& status)
{
    const auto nanoseconds = [](const timespec& time) {
        return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    };
    // The mode keeps only permission and special bits (07777), not the file-type bits.
    return {quint64(status.st_dev),      quint64(status.st_ino),      qint64(status.st_size),
            nanoseconds(status.st_mtim), nanoseconds(status.st_ctim), unsigned(status.st_mode & 07777)};
}

} // namespace

std::optional<SettingsFileIdentity> settingsFileIdentity(const QString& path)
{
    struct stat status {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return identityOf(status);
}

SettingsFileReading readSettingsFile(const QString& path)
{
    SettingsFileReading reading;
    // Without O_NONBLOCK opening a FIFO would wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A file that is there but cannot be read is not to be replaced by what this process knows.
        reading.readable = errno == ENOENT || errno == ENOTDIR;
        reading.wellFormed = reading.readable;
        reading.identity = settingsFileIdentity(path);
        return reading;
    }
    struct stat before {
    };
    QByteArray bytes;
    // A size over the limit is refused before any byte is read, and a FIFO or device fails
    // S_ISREG.
    bool readable =
        ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode) && before.st_size <= settingsFileByteLimit;
    char buffer[16384];
    while (readable) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        // An interrupted read is retried; a count of 0 is the end of the file and a negative count
        // is an error.
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            readable = count == 0;
            break;
        }
        bytes.append(buffer, count);
        // Grown past the limit while read.
        readable = bytes.size() <= settingsFileByteLimit;
    }
    struct stat after {
    };
    readable = readable && ::fstat(fd, &after) == 0;
    ::close(fd);
    if (!readable) {
        reading.readable = false;
        reading.wellFormed = false;
        reading.identity = settingsFileIdentity(path);
        return reading;
    }
    reading.identity = identityOf(before);
    const IniText::Reading parsed = IniText::parse(bytes);
    reading.values = parsed.values;
    reading.kept = parsed.kept;
    reading.wellFormed = parsed.wellFormed;
    // Every field of the identity is compared, change time and mode included, so even a touch or
    // chmod during the read makes the reading unsteady.
    reading.steady = identityOf(after) == *reading.identity;
    reading.whole = parsed.wellFormed && bytes.endsWith('\n') && reading.steady;
    return reading;
}

bool sameWrite(const std::optional<SettingsFileIdentity>& written, const SettingsFileIdentity& identity)
{
    // Change time and mode are left out, so a chmod of this program's own file still counts as its
    // write.
    return written && written->device == identity.device && written->inode == identity.inode &&
           written->size == identity.size && written->modifiedNanoseconds == identity.modifiedNanoseconds;
}

SettingsReadingVerdict SettingsFileBelief::look(const SettingsFileReading& reading, Clock::time_point now,
                                                WallClock::time_point wallNow,
                                                const std::optional<SettingsFileIdentity>& ownWrite,
                                                bool fileExpected)
{
    // The sighting restarts only when the identity differs from the one last seen; identical
    // readings keep ageing, so now - seenSince_ is how long the file has looked this way.
    if (!looked_ || reading.identity != seen_) {
        looked_ = true;
        seen_ = reading.identity;
        seenSince_ = now;
    }
    const bool ownFile = reading.identity && sameWrite(ownWrite, *reading.identity);
    return judgeSettingsReading(reading, now - seenSince_, wallNow, ownFile, fileExpected);
}

bool SettingsFileBelief::offer(const SettingsFileReading& reading, Clock::time_point now,
                               WallClock::time_point wallNow,
                               const std::optional<SettingsFileIdentity>& ownWrite)
{
    // A missing file counts as renamed aside only when a file was believed before.
    verdict_ = look(reading, now, wallNow, ownWrite, read_ && identity_);
    // Any other verdict marks the belief unsettled, so current() answers false and the file is
    // read again while the old values stay.
    if (verdict_ != SettingsReadingVerdict::believed) {
        unsettled_ = true;
        return false;
    }
    values_ = reading.values;
    identity_ = reading.identity;
    read_ = true;
    whole_ = reading.whole;
    everWhole_ = everWhole_ || whole_;
    unsettled_ = false;
    return true;
}

void SettingsFileBelief::wrote(const QMap<QString, QString>& values,
                               const std::optional<SettingsFileIdentity>& identity)
{
    values_ = values;
    identity_ = identity;
    looked_ = true;
    if (seen_ != identity)
        seenSince_ = Clock::now();
    seen_ = identity;
    read_ = true;
    verdict_ = SettingsReadingVerdict::believed;
    // An empty write counts as not whole, as an empty file read back would.
    whole_ = !values.isEmpty();
    everWhole_ = everWhole_ || whole_;
    unsettled_ = false;
}

} // namespace velmo
