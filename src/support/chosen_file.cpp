#include "support/chosen_file.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo
{

QString ChosenFileFailure::description() const
{
    switch (error) {
    case ChosenFileError::notRegularFile:
        return QStringLiteral("The chosen item is not a regular file.");
    case ChosenFileError::tooLarge:
        return QStringLiteral("The chosen file is too large.");
    case ChosenFileError::unreadable:
        break;
    }
    return qt_error_string(posixError);
}

std::variant<QByteArray, ChosenFileFailure> readChosenFile(const QString& path, qint64 limit)
{
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return ChosenFileFailure{ChosenFileError::unreadable, errno};
    auto fail = [fd](ChosenFileFailure failure) {
        ::close(fd);
        return failure;
    };
    struct stat status {
    };
    if (::fstat(fd, &status) != 0)
        return fail({ChosenFileError::unreadable, errno});
    if (!S_ISREG(status.st_mode))
        return fail({ChosenFileError::notRegularFile});
    if (status.st_size > limit)
        return fail({ChosenFileError::tooLarge});

    auto read = readAtMost(fd, limit + 1);
    if (const int* readError = std::get_if<int>(&read))
        return fail({ChosenFileError::unreadable, *readError});
    ::close(fd);
    return std::get<QByteArray>(std::move(read));
}

std::variant<QByteArray, int> readAtMost(int fd, qint64 count)
{
    // Room for what the file says it holds and one byte to see its end, grown only if it grows: a buffer
    // of the whole limit for every read would cost far more than the file.
    struct stat status {
    };
    const qint64 expected = ::fstat(fd, &status) == 0 ? qint64(status.st_size) + 1 : 0;
    QByteArray bytes(std::min(count, std::max<qint64>(expected, 64 * 1024)), Qt::Uninitialized);
    qint64 total = 0;
    while (total < count) {
        if (total == bytes.size())
            bytes.resize(std::min(count, bytes.size() * 2));
        const ssize_t got = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            break;
        total += got;
    }
    bytes.truncate(total);
    return bytes;
}

} // namespace velmo
