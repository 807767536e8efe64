#include "support/settings_file_reading.h"

#include "support/ini_text.h"

#include <QByteArray>
#include <QFile>

#include <atomic>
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
    return {quint64(status.st_dev),      quint64(status.st_ino),      qint64(status.st_size),
            nanoseconds(status.st_mtim), nanoseconds(status.st_ctim), unsigned(status.st_mode & 07777)};
}

std::atomic<qint64> abandonedBoundForTesting{0};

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
    bool readable =
        ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode) && before.st_size <= settingsFileByteLimit;
    char buffer[16384];
    while (readable) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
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
    reading.steady = identityOf(after) == *reading.identity;
    reading.whole = parsed.wellFormed && bytes.endsWith('\n') && reading.steady;
    return reading;
}

bool abandonedRewrite(const SettingsFileReading& reading, std::chrono::system_clock::time_point now)
{
    if (!reading.identity || !reading.wellFormed || !reading.steady)
        return false;
    const qint64 forTesting = abandonedBoundForTesting.load();
    const std::chrono::nanoseconds bound = forTesting > 0 ? std::chrono::milliseconds(forTesting)
                                                          : std::chrono::nanoseconds(abandonedRewriteBound);
    const std::chrono::nanoseconds changed(reading.identity->changedNanoseconds);
    return now.time_since_epoch() - changed >= bound;
}

void setAbandonedRewriteBoundForTesting(std::chrono::milliseconds bound)
{
    abandonedBoundForTesting = bound.count();
}

bool SettingsFileBelief::offer(const SettingsFileReading& reading, Clock::time_point now)
{
    // A file that is there but empty on the first reading may be one another program has just cut to be
    // rewritten: it holds no values either way, so waiting for it costs nothing.
    const bool cutOnFirstReading = !read_ && reading.identity && reading.identity->size == 0;
    if (!reading.whole && (whole_ || cutOnFirstReading)) {
        if (!unsettledSince_)
            unsettledSince_ = now;
        if (now - *unsettledSince_ < settleBound)
            return false;
    }
    values_ = reading.values;
    identity_ = reading.identity;
    read_ = true;
    whole_ = reading.whole;
    everWhole_ = everWhole_ || whole_;
    unsettledSince_.reset();
    return true;
}

void SettingsFileBelief::wrote(const QMap<QString, QString>& values,
                               const std::optional<SettingsFileIdentity>& identity)
{
    values_ = values;
    identity_ = identity;
    read_ = true;
    whole_ = !values.isEmpty();
    everWhole_ = everWhole_ || whole_;
    unsettledSince_.reset();
}

} // namespace velmo
