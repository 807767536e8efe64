#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QUuid>
#include <optional>

namespace velmo
{

// The texts of the logbook file's time and id values, which its writer and its reader share.
namespace LogbookJSON
{
// "2024-03-01T14:05:00Z"
QString timestampText(const QDateTime& time);
// Internet date-time with a zone designator and no fraction of a second.
std::optional<QDateTime> parseTimestamp(QStringView text);
// 36 characters, hyphens at 8, 13, 18 and 23, hexadecimal digits of either case elsewhere.
std::optional<QUuid> parseUUID(const QString& text);
} // namespace LogbookJSON

} // namespace velmo
