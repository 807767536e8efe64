/*
 * Writes and reads the text forms of the file's timestamps and ids. timestampText writes UTC with
 * a "Z" and whole seconds, while parseTimestamp also accepts numeric offsets and five- or
 * six-digit or negative years and converts them to UTC, so whatever the writer produces reads
 * back. parseUUID checks the exact hyphenated layout before handing the text to QUuid.
 */
#include "logbook/file/logbook_json_values.h"

namespace velmo
{

namespace
{

bool isHex(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// Exactly `count` ASCII digits starting at `from`; nothing when the text is too short or any
// character is outside 0–9.
std::optional<int> digits(QStringView text, qsizetype from, qsizetype count)
{
    if (from + count > text.size())
        return std::nullopt;
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t u = text[i].unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        value = value * 10 + (u - u'0');
    }
    return value;
}

} // namespace

QString LogbookJSON::timestampText(const QDateTime& time)
{
    // Converted to UTC first and written without milliseconds. The year is padded to four digits:
    // 987 becomes "0987", -44 becomes "-0044", and 12345 stays whole.
    const QDateTime utc = time.toUTC();
    const QDate date = utc.date();
    const QTime clock = utc.time();
    const int year = date.year();
    QString yearText = QString::number(std::abs(year)).rightJustified(4, u'0');
    if (year < 0)
        yearText.prepend(u'-');
    return QStringLiteral("%1-%2-%3T%4:%5:%6Z")
        .arg(yearText)
        .arg(date.month(), 2, 10, QChar(u'0'))
        .arg(date.day(), 2, 10, QChar(u'0'))
        .arg(clock.hour(), 2, 10, QChar(u'0'))
        .arg(clock.minute(), 2, 10, QChar(u'0'))
        .arg(clock.second(), 2, 10, QChar(u'0'));
}

std::optional<QDateTime> LogbookJSON::parseTimestamp(QStringView text)
{
    // Years of more than four digits (or before year 0) are written with more digits or a sign; read them
    // back so no stored contact becomes unreadable.
    qsizetype pos = 0;
    int sign = 1;
    if (!text.isEmpty() && text[0] == u'-') {
        sign = -1;
        pos = 1;
    }
    qsizetype yearDigits = 0;
    // isDigit alone also accepts digits of other scripts; the < 0x80 test keeps ASCII only.
    while (pos + yearDigits < text.size() && text[pos + yearDigits].isDigit() &&
           text[pos + yearDigits].unicode() < 0x80)
        ++yearDigits;
    if (yearDigits < 4 || yearDigits > 6)
        return std::nullopt;
    const auto year = digits(text, pos, yearDigits);
    pos += yearDigits;
    auto expect = [&](char16_t c) { return pos < text.size() && text[pos++] == c; };
    auto twoDigits = [&] {
        const auto value = digits(text, pos, 2);
        pos += 2;
        return value;
    };
    // Every field after the year is two digits behind its separator; a failed field fails the whole text.
    auto after = [&](char16_t separator) { return expect(separator) ? twoDigits() : std::nullopt; };
    const auto month = after(u'-');
    const auto day = after(u'-');
    const auto hour = after(u'T');
    const auto minute = after(u':');
    const auto second = after(u':');
    if (!year || !month || !day || !hour || !minute || !second || pos >= text.size())
        return std::nullopt;
    int offsetSeconds = 0;
    // The zone designator is required: "14:05:00+02:00" gives offsetSeconds 7200, and subtracting
    // it yields 12:05:00 UTC. A fraction such as ".5" fails here, since '.' is neither Z nor a
    // sign.
    if (text[pos] == u'Z') {
        ++pos;
    } else if (text[pos] == u'+' || text[pos] == u'-') {
        const int offsetSign = text[pos] == u'-' ? -1 : 1;
        ++pos;
        const auto offsetHours = twoDigits();
        const auto offsetMinutes = after(u':');
        if (!offsetHours || !offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = offsetSign * (*offsetHours * 3600 + *offsetMinutes * 60);
    } else {
        return std::nullopt;
    }
    if (pos != text.size())
        return std::nullopt;
    const QDate date(sign * *year, *month, *day);
    const QTime time(*hour, *minute, *second);
    // Out-of-range fields such as month 13 or second 60 make an invalid QDate or QTime and are
    // refused.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime utc = QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
    if (!utc.isValid())
        return std::nullopt;
    return utc;
}

std::optional<QUuid> LogbookJSON::parseUUID(const QString& text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (int i = 0; i < 36; ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        // Braced or unhyphenated forms, which QUuid::fromString might itself take, are refused
        // here.
        if (hyphen ? text[i] != u'-' : !isHex(text[i]))
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

} // namespace velmo
