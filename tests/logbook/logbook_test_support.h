#pragma once

#include "logbook/local_qso.h"

#include <QDateTime>
#include <QUuid>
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
