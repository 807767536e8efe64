#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmo::PrivateFiles
{

// Reads a regular file, refusing links and special files, up to `limit` + 1 bytes so an oversize
// file shows as such. Absent when it cannot be read.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit);

} // namespace velmo::PrivateFiles
