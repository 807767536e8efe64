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
    EXPECT_EQ(iso8601UTC(local, true), "2026-03-01T21:59:58.007Z");
    EXPECT_EQ(fileStampUTC(local), "20260301-215958");
    EXPECT_EQ(dayStampUTC(QDateTime(QDate(2026, 1, 1), QTime(1, 0), QTimeZone(3 * 3600))), "20251231");
}

TEST(TimeFormatsTest, ReadsBothFormsAndRefusesOthers)
{
    const QDateTime expected(QDate(2026, 3, 1), QTime(21, 59, 58), Qt::UTC);
    EXPECT_EQ(parseISO8601("2026-03-01T21:59:58Z"), expected);
    EXPECT_EQ(parseISO8601("2026-03-01T21:59:58.250Z"), expected.addMSecs(250));
    EXPECT_EQ(parseISO8601("2026-03-01T23:59:58+02:00"), expected);
    for (const char* bad : {"", "2026-03-01", "2026-03-01 21:59:58Z", "2026-13-01T21:59:58Z",
                            "2026-03-01T21:59:58", " 2026-03-01T21:59:58Z"})
        EXPECT_FALSE(parseISO8601(bad).has_value()) << bad;
}
