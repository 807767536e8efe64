/*
 * Builds the one-line JSON diagnostics record of a finished CAT attempt. The model and message go
 * in as given, the report is cut by graphemePrefix to catAttemptDetailCharacters, and the
 * completion time is formatted as UTC ISO 8601.
 */
#include "cat/window/cat_attempt_record.h"

#include "support/graphemes.h"
#include "support/time_formats.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace velmo
{

QByteArray catAttemptCompletedRecord(const QString& model, const QString& message, const QString& report,
                                     const QDateTime& completedAt)
{
    const QJsonObject record{
        {QStringLiteral("event"), QStringLiteral("cat-attempt-completed")},
        {QStringLiteral("radioModel"), model},
        {QStringLiteral("message"), message},
        {QStringLiteral("detail"), graphemePrefix(report, catAttemptDetailCharacters)},
        {QStringLiteral("timestampUTC"), iso8601UTC(completedAt, true)},
    };
    // Compact keeps the whole record on one line, with no indentation or line breaks.
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

} // namespace velmo
