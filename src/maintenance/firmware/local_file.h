#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <sys/stat.h>
#include <variant>

namespace velmo
{

// An error of the operating system (attribute read, open, seek, read), passed on unchanged.
struct PlatformError {
    int code = 0;

    QString description() const;
    bool operator==(const PlatformError&) const = default;
};

// Why an opened descriptor is not the file whose attributes were checked.
enum class LocalFileMismatch {
    // Not a regular file, or another file than the checked path (swapped in between).
    notSameFile,
    // The same file, but its size differs from the checked size.
    sizeChanged,
};

// The firmware readers' way into a file the operator chose: attributes of the path itself (a final link
// is not followed), then one read-only descriptor opened without following a link, without blocking on
// a FIFO and closed on exec, and checked against those attributes, so nothing swapped in between is read.
class LocalFile
{
  public:
    // lstat of the path.
    static std::variant<struct stat, PlatformError> pathAttributes(const QString& path);
    static bool isRegular(const struct stat& attributes) { return S_ISREG(attributes.st_mode); }

    using Opened = std::variant<LocalFile, PlatformError, LocalFileMismatch>;
    // Opens `path` for reading and checks the descriptor: a regular file with the device, inode and size
    // of `checked`. A symbolic link swapped in is a mismatch, not a platform error.
    static Opened open(const QString& path, const struct stat& checked);

    LocalFile(LocalFile&& other) noexcept;
    LocalFile& operator=(LocalFile&& other) noexcept;
    LocalFile(const LocalFile&) = delete;
    LocalFile& operator=(const LocalFile&) = delete;
    ~LocalFile();

    // Reads at the current position until `count` bytes or the end of the file; the bytes read, possibly
    // fewer (none at the end).
    std::variant<std::int64_t, PlatformError> read(char* buffer, std::int64_t count);
    std::variant<QByteArray, PlatformError> read(std::int64_t count);
    std::optional<PlatformError> seek(std::uint64_t offset);

  private:
    explicit LocalFile(int descriptor) : descriptor_(descriptor) {}
    int descriptor_ = -1;
};

} // namespace velmo
