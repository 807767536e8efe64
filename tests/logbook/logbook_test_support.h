#pragma once

#include "logbook/contact/local_qso.h"

#include <QDateTime>
#include <QUuid>
#include <optional>
#include <ostream>
#include <variant>

#include <gtest/gtest.h>

namespace velmo::logbook_test
{

inline QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// A valid FT8 contact; tests change the fields they care about.
inline LocalQSO contact(const QString& callsign = QStringLiteral("K1ABC"),
                        QDateTime startedAt = utc(2024, 3, 1, 14, 5))
{
    LocalQSO qso;
    qso.id = QUuid::createUuid();
    qso.startedAt = startedAt;
    qso.callsign = callsign;
    qso.frequencyHz = 14'074'000;
    qso.mode = QSOMode::ft8;
    qso.sentReport = QStringLiteral("-10");
    qso.receivedReport = QStringLiteral("+05");
    qso.radioModel = QStringLiteral("G90");
    return qso;
}

// Numbered contacts one minute apart, newest first, as the store returns them.
inline QList<LocalQSO> contacts(int count, int firstMinute = 0)
{
    QList<LocalQSO> list;
    const QDateTime base = utc(2024, 1, 1);
    for (int i = count - 1; i >= 0; --i)
        list.append(
            contact(QStringLiteral("K%1AB").arg(i + firstMinute), base.addSecs(60LL * (i + firstMinute))));
    return list;
}

// A contact field by field, exactly: the time to the millisecond and every text code unit for code unit,
// where LocalQSO's own comparison treats canonically equivalent texts as equal.
struct ExactContact {
    QUuid id;
    qint64 startedAtMilliseconds = 0;
    QString callsign;
    qint64 frequencyHz = 0;
    QSOMode mode = QSOMode::other;
    QString sentReport;
    QString receivedReport;
    QString radioModel;
    QString notes;
    std::optional<QString> originalADIFMode;
    std::optional<QString> originalADIFSubmode;

    bool operator==(const ExactContact&) const = default;
};

inline QList<ExactContact> exactly(const QList<LocalQSO>& contacts)
{
    QList<ExactContact> list;
    for (const LocalQSO& c : contacts)
        list.append({c.id, c.startedAt.toMSecsSinceEpoch(), c.callsign, c.frequencyHz, c.mode, c.sentReport,
                     c.receivedReport, c.radioModel, c.notes, c.originalADIFMode, c.originalADIFSubmode});
    return list;
}

inline void PrintTo(const ExactContact& c, std::ostream* os)
{
    *os << c.callsign.toStdString() << " at "
        << QDateTime::fromMSecsSinceEpoch(c.startedAtMilliseconds, Qt::UTC)
               .toString(Qt::ISODateWithMs)
               .toStdString()
        << " notes \"" << c.notes.toStdString() << '"';
}

// The notes' line-break rule as it was first written: every CR LF pair replaced, then every CR left. Right,
// but slow for a long note of pairs; the one-pass rule must give exactly what it gives.
inline QString lineFeedsByReplacing(QString notes)
{
    notes.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return notes.replace(u'\r', u'\n');
}

template <typename T, typename E> T value(const std::variant<T, E>& result)
{
    EXPECT_TRUE(std::holds_alternative<T>(result));
    return std::holds_alternative<T>(result) ? std::get<T>(result) : T{};
}

template <typename T, typename E> std::optional<E> error(const std::variant<T, E>& result)
{
    if (std::holds_alternative<E>(result))
        return std::get<E>(result);
    return std::nullopt;
}

} // namespace velmo::logbook_test
