#pragma once

#include <QByteArray>
#include <QString>
#include <variant>

namespace velmo
{

enum class ChosenFileError { notRegularFile, tooLarge, unreadable };

struct ChosenFileFailure {
    ChosenFileError error = ChosenFileError::unreadable;
    int posixError = 0; // for unreadable
    // The operator's text: a fixed sentence, or the system's description for unreadable.
    QString description() const;
    bool operator==(const ChosenFileFailure&) const = default;
};

// Reads a file the operator chose. The path is opened once, without blocking, and the open descriptor
// decides: anything but a regular file (a FIFO or a link to one, a folder, a device) is refused at once, and
// a file over `limit` bytes is refused before any byte is read. A file that grows while it is read is
// cut at `limit` + 1 bytes, so the caller still sees it as too large.
std::variant<QByteArray, ChosenFileFailure> readChosenFile(const QString& path, qint64 limit);

// Reads an open descriptor until its end or `count` bytes, whichever comes first; an interrupted read is
// tried again. The bytes, or the errno of the read that failed.
std::variant<QByteArray, int> readAtMost(int fd, qint64 count);

} // namespace velmo
