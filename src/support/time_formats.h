#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace velmo
{

// ISO 8601 in UTC: "2026-03-01T12:34:56Z", or "2026-03-01T12:34:56.789Z" with milliseconds.
QString iso8601UTC(const QDateTime& time, bool withMilliseconds = false);
// Reads both forms above, and any offset form ("+02:00"), into a UTC time; absent when unreadable.
std::optional<QDateTime> parseISO8601(const QString& text);

// File-name stamps in UTC: "yyyyMMdd-HHmmss" and "yyyyMMdd".
QString fileStampUTC(const QDateTime& time);
QString dayStampUTC(const QDateTime& time);

} // namespace velmo
