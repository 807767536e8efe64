/*
 * Wraps POSIX calls so a path is checked with lstat, then opened once read-only and compared with
 * that check by device, inode and size before any byte is read. The open refuses a final symbolic
 * link and does not block on a FIFO, then switches the descriptor back to ordinary blocking reads.
 * LocalFile owns its descriptor as a move-only value and closes it on destruction; reads loop
 * until the requested count or the end of the file.
 */
#include "maintenance/firmware/local_file.h"

#include "support/system_error_text.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace velmo
{

QString PlatformError::description() const
{
    return systemErrorText(code);
}

std::variant<struct stat, PlatformError> LocalFile::pathAttributes(const QString& path)
{
    struct stat attributes {
    };
    // lstat does not follow a final symbolic link, so a link is reported as itself.
    if (::lstat(QFile::encodeName(path).constData(), &attributes) != 0)
        return PlatformError{errno};
    return attributes;
}

LocalFile::Opened LocalFile::open(const QString& path, const struct stat& checked)
{
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        // O_NOFOLLOW refuses a link that replaced the checked file.
        if (errno == ELOOP)
            return LocalFileMismatch::notSameFile;
        return PlatformError{errno};
    }
    // Wrapping the descriptor first means every early return below closes it through the
    // destructor.
    LocalFile file(descriptor);
    struct stat opened {
    };
    if (::fstat(descriptor, &opened) != 0)
        return PlatformError{errno};
    // Matching device and inode proves the descriptor is the file whose attributes were checked,
    // not one renamed into its place.
    if (!S_ISREG(opened.st_mode) || opened.st_dev != checked.st_dev || opened.st_ino != checked.st_ino)
        return LocalFileMismatch::notSameFile;
    if (opened.st_size != checked.st_size)
        return LocalFileMismatch::sizeChanged;
    // Reads of a regular file never block; clear the flag anyway so a read is an ordinary read.
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0)
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    return file;
}

LocalFile::LocalFile(LocalFile&& other) noexcept : descriptor_(other.descriptor_)
{
    // The moved-from object gets -1, so only one destructor closes the descriptor.
    other.descriptor_ = -1;
}

LocalFile& LocalFile::operator=(LocalFile&& other) noexcept
{
    if (this != &other) {
        // The descriptor already held is closed before taking the other's, so none leaks.
        if (descriptor_ >= 0)
            ::close(descriptor_);
        descriptor_ = other.descriptor_;
        other.descriptor_ = -1;
    }
    return *this;
}

LocalFile::~LocalFile()
{
    // A failure to close a read-only descriptor loses nothing.
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

std::variant<std::int64_t, PlatformError> LocalFile::read(char* buffer, std::int64_t count)
{
    std::int64_t total = 0;
    while (total < count) {
        // Each pass asks only for the bytes still missing, so short reads accumulate into the
        // caller's buffer.
        const ssize_t got = ::read(descriptor_, buffer + total, static_cast<size_t>(count - total));
        if (got < 0) {
            // A read interrupted by a signal is retried rather than reported.
            if (errno == EINTR)
                continue;
            return PlatformError{errno};
        }
        // Zero bytes means the end of the file; the total so far, possibly zero, is returned.
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

std::variant<QByteArray, PlatformError> LocalFile::read(std::int64_t count)
{
    QByteArray bytes(static_cast<qsizetype>(count), Qt::Uninitialized);
    const auto got = read(bytes.data(), count);
    if (const auto* error = std::get_if<PlatformError>(&got))
        return *error;
    // The buffer is shrunk to the bytes actually read, so its size shows a short read at the
    // file's end.
    bytes.truncate(static_cast<qsizetype>(std::get<std::int64_t>(got)));
    return bytes;
}

std::optional<PlatformError> LocalFile::seek(std::uint64_t offset)
{
    // The offset is absolute from the file's start.
    if (::lseek(descriptor_, static_cast<off_t>(offset), SEEK_SET) < 0)
        return PlatformError{errno};
    return std::nullopt;
}

} // namespace velmo
