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

    QByteArray bytes(limit + 1, Qt::Uninitialized);
    qint64 total = 0;
    while (total < limit + 1) {
        const ssize_t count = ::read(fd, bytes.data() + total, size_t(limit + 1 - total));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return fail({ChosenFileError::unreadable, errno});
        if (count == 0)
            break;
        total += count;
    }
    ::close(fd);
    bytes.truncate(total);
    return bytes;
}

} // namespace velmo
