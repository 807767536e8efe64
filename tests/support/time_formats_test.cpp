/*
 * Checks the UTC time helpers. Each writer converts its input to UTC before formatting, and the
 * millisecond form always has three fraction digits. parseISO8601 reads back whole-second,
 * fractional and explicit-offset forms, and returns an empty optional for anything else.
 */
#include "support/time_formats.h"

#include "common/qt_printers.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace velmo;

TEST(TimeFormatsTest, WritesUTCWhateverTheTimeZone)
{
    // 2026-03-01 23:59:58.007 at UTC+02:00 is 21:59:58.007 UTC.
    const QDateTime local(QDate(2026, 3, 1), QTime(23, 59, 58, 7), QTimeZone(2 * 3600));
    EXPECT_EQ(iso8601UTC(local), "2026-03-01T21:59:58Z");
    // The second argument adds milliseconds, padded to three digits: 7 ms is written as .007.
    EXPECT_EQ(iso8601UTC(local, true), "2026-03-01T21:59:58.007Z");
    EXPECT_EQ(fileStampUTC(local), "20260301-215958");
    // 01:00 on January 1 at UTC+03:00 is 22:00 on December 31 in UTC, so the day stamp falls back
    // across both the day and the year.
    EXPECT_EQ(dayStampUTC(QDateTime(QDate(2026, 1, 1), QTime(1, 0), QTimeZone(3 * 3600))), "20251231");
}

TEST(TimeFormatsTest, TimestampsCarryThreeFractionDigitsAndReadBack)
{
    // The family's and the live records' time stamps: always 24 characters for the years 1000-9999.
    const struct {
        QDateTime time;
        const char* text;
    } cases[] = {
        {QDateTime(QDate(2026, 3, 1), QTime(14, 4, 7, 500), QTimeZone::utc()), "2026-03-01T14:04:07.500Z"},
        {QDateTime(QDate(2026, 3, 1), QTime(14, 3, 45), QTimeZone::utc()), "2026-03-01T14:03:45.000Z"},
        {QDateTime(QDate(2025, 1, 2), QTime(4, 4, 5, 678), QTimeZone(3600)), "2025-01-02T03:04:05.678Z"},
        {QDateTime::fromMSecsSinceEpoch(1, QTimeZone::utc()), "1970-01-01T00:00:00.001Z"},
        {QDateTime(QDate(1000, 1, 1), QTime(0, 0), QTimeZone::utc()), "1000-01-01T00:00:00.000Z"},
        {QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), QTimeZone::utc()),
         "9999-12-31T23:59:59.999Z"},
    };
    for (const auto& c : cases) {
        const QString text = iso8601UTC(c.time, true);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(text.size(), 24) << c.text;
        // Compared with toUTC() because the parsed value is in UTC; the UTC+01:00 case,
        // 04:04:05.678 local, reads back as 03:04:05.678 UTC.
        EXPECT_EQ(parseISO8601(text), c.time.toUTC()) << c.text;
    }
}

TEST(TimeFormatsTest, ReadsBothFormsAndRefusesOthers)
{
    const QDateTime expected(QDate(2026, 3, 1), QTime(21, 59, 58), Qt::UTC);
    EXPECT_EQ(parseISO8601("2026-03-01T21:59:58Z"), expected);
    EXPECT_EQ(parseISO8601("2026-03-01T21:59:58.250Z"), expected.addMSecs(250));
    EXPECT_EQ(parseISO8601("2026-03-01T23:59:58+02:00"), expected);
    // Refused in turn: empty, date only, a space for T, month 13, no zone designator, and a
    // leading space.
    for (const char* bad : {"", "2026-03-01", "2026-03-01 21:59:58Z", "2026-13-01T21:59:58Z",
                            "2026-03-01T21:59:58", " 2026-03-01T21:59:58Z"})
        EXPECT_FALSE(parseISO8601(bad).has_value()) << bad;
}
