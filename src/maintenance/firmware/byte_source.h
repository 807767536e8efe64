#pragma once

#include "maintenance/firmware/local_file.h"

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <variant>

namespace velmo
{

// Random reads for the archive and image readers: the opened file in the application, a buffer in tests
// and fuzzing. A read returns at most `count` bytes, fewer at the end.
class ByteSource
{
  public:
    virtual ~ByteSource() = default;
    virtual std::variant<QByteArray, PlatformError> readAt(std::uint64_t offset, std::int64_t count) = 0;
};

class FileByteSource : public ByteSource
{
  public:
    explicit FileByteSource(LocalFile& file) : file_(file) {}
    std::variant<QByteArray, PlatformError> readAt(std::uint64_t offset, std::int64_t count) override
    {
        if (auto error = file_.seek(offset))
            return *error;
        return file_.read(count);
    }

  private:
    LocalFile& file_;
};

class MemoryByteSource : public ByteSource
{
  public:
    explicit MemoryByteSource(QByteArray bytes) : bytes_(std::move(bytes)) {}
    std::variant<QByteArray, PlatformError> readAt(std::uint64_t offset, std::int64_t count) override
    {
        const auto size = static_cast<std::uint64_t>(bytes_.size());
        if (offset >= size || count <= 0)
            return QByteArray();
        const auto available = static_cast<std::int64_t>(size - offset);
        return bytes_.mid(static_cast<qsizetype>(offset), static_cast<qsizetype>(std::min(count, available)));
    }

  private:
    QByteArray bytes_;
};

// The readers' way into a file the operator chose: its attributes are checked (a regular file of a size
// `sizeProblem` accepts) before it is opened, and again once it is, and `read` then gets it as a source.
// `notRegular` and `sizeChanged` are the reader's own errors for those refusals.
template <typename Outcome, typename Error, typename SizeProblem, typename Read>
Outcome readLocalFile(const QString& path, Error notRegular, Error sizeChanged, SizeProblem sizeProblem,
                      Read read)
{
    const auto attributes = LocalFile::pathAttributes(path);
    if (const auto* error = std::get_if<PlatformError>(&attributes))
        return *error;
    const struct stat& checked = std::get<struct stat>(attributes);
    if (!LocalFile::isRegular(checked))
        return notRegular;
    const auto size = static_cast<std::uint64_t>(checked.st_size);
    if (const std::optional<Error> problem = sizeProblem(size))
        return *problem;
    auto opened = LocalFile::open(path, checked);
    if (const auto* error = std::get_if<PlatformError>(&opened))
        return *error;
    if (const auto* mismatch = std::get_if<LocalFileMismatch>(&opened))
        return *mismatch == LocalFileMismatch::sizeChanged ? sizeChanged : notRegular;
    FileByteSource source(std::get<LocalFile>(opened));
    return read(source, size);
}

// Little-endian numbers inside a byte buffer; the caller has checked the bounds.
inline std::uint32_t littleEndian16(const QByteArray& bytes, qsizetype at)
{
    return static_cast<std::uint8_t>(bytes[at]) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 8);
}

inline std::uint32_t littleEndian32(const QByteArray& bytes, qsizetype at)
{
    return littleEndian16(bytes, at) | (littleEndian16(bytes, at + 2) << 16);
}

} // namespace velmo
