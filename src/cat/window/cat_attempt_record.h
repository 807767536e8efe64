// The "cat-attempt-completed" diagnostics record written after every probe.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace velmo
{

inline constexpr int catAttemptDetailCharacters = 30'000;

// Compact JSON object with the keys event, radioModel, message, detail (the
// report's first 30,000 characters, never splitting one) and timestampUTC.
QByteArray catAttemptCompletedRecord(const QString& model, const QString& message, const QString& report,
                                     const QDateTime& completedAt);

} // namespace velmo
