#include "support/chosen_file.h"

#include <QFile>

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
    QByteArray bytes(count, Qt::Uninitialized);
    qint64 total = 0;
    while (total < count) {
        const ssize_t got = ::read(fd, bytes.data() + total, size_t(count - total));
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
