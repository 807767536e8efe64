#include "family/private_files.h"

#include "support/chosen_file.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo::PrivateFiles
{

std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit)
{
    // Non-blocking so that a FIFO planted under a shared name cannot stall the caller.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat status {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    auto read = readAtMost(fd, limit + 1);
    ::close(fd);
    if (std::holds_alternative<int>(read))
        return std::nullopt;
    return std::get<QByteArray>(std::move(read));
}

} // namespace velmo::PrivateFiles
