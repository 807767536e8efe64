/*
 * Writes times as UTC text in fixed patterns and reads ISO 8601 text back. Every writer converts
 * the time to UTC before it formats, and the reader checks the text's shape before Qt parses it.
 */
#include "support/time_formats.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace velmo
{

namespace
{
// Fixed patterns: QDateTime::toString with a format never uses the system locale's digits or names.
QString utcText(const QDateTime& time, const QString& pattern)
{
    return time.toUTC().toString(pattern);
}
} // namespace

QString iso8601UTC(const QDateTime& time, bool withMilliseconds)
{
    return utcText(time, withMilliseconds ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")
                                          : QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

std::optional<QDateTime> parseISO8601(const QString& text)
{
    static const QRegularExpression shape(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{1,9})?(Z|[+-]\d{2}:?\d{2})$)"));
    // A date alone, a time without seconds or a time with no zone or offset is refused here,
    // before Qt parses anything.
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    // A time read with an offset is turned to UTC, so it compares equal to the same instant
    // written in the Z form.
    return time.toUTC();
}

QString fileStampUTC(const QDateTime& time)
{
    return utcText(time, QStringLiteral("yyyyMMdd-HHmmss"));
}

QString dayStampUTC(const QDateTime& time)
{
    return utcText(time, QStringLiteral("yyyyMMdd"));
}

} // namespace velmo
