/*
 * Turns logbook contacts into JSON and reads timestamps and UUIDs back from text.
 * canonicalContacts writes a compact array that checksum hashes with SHA-256. encodeArchive writes
 * the same contact objects, indented, between the checksum and schema version 2. Both go through
 * appendContact, so the two forms carry identical keys in identical, alphabetical order.
 * timestampText and parseTimestamp convert times to and from UTC text, and decodeArchive hands the
 * bytes to LogbookJSONReader.
 */
#include "logbook/logbook_json.h"

#include "logbook/logbook_json_reader.h"
#include "support/json_string_escape.h"
#include "support/sha256.h"
#include "support/uuid.h"

namespace velmo
{

namespace
{

// Encodes the text as UTF-8, then writes it as a quoted, escaped JSON string, with control
// characters in appendJsonString's Unicode escape style.
void appendString(QByteArray& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    appendJsonString(out, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())),
                     JsonControlEscapes::Unicode);
}

// One contact object; `separator` goes between a key and its value, `indent` before each key.
void appendContact(QByteArray& out, const LocalQSO& contact, const char* separator, const QByteArray& indent,
                   const QByteArray& closingIndent)
{
    bool first = true;
    // Writes a comma before every key but the first, then the indent, the quoted name and the
    // separator; the names are literals and need no escaping.
    auto key = [&](const char* name) {
        if (!first)
            out += ',';
        first = false;
        out += indent;
        out += '"';
        out += name;
        out += '"';
        out += separator;
    };
    out += '{';
    key("callsign");
    appendString(out, contact.callsign);
    key("frequencyHz");
    out += QByteArray::number(contact.frequencyHz);
    key("id");
    appendString(out, uuidText(contact.id));
    key("mode");
    appendString(out, QSOModes::rawValue(contact.mode));
    key("notes");
    appendString(out, contact.notes);
    // An absent ADIF original is left out entirely rather than written as null.
    if (contact.originalADIFMode) {
        key("originalADIFMode");
        appendString(out, *contact.originalADIFMode);
    }
    if (contact.originalADIFSubmode) {
        key("originalADIFSubmode");
        appendString(out, *contact.originalADIFSubmode);
    }
    key("radioModel");
    appendString(out, contact.radioModel);
    key("receivedReport");
    appendString(out, contact.receivedReport);
    key("sentReport");
    appendString(out, contact.sentReport);
    key("startedAt");
    appendString(out, LogbookJSON::timestampText(contact.startedAt));
    // Empty in the canonical form, so the closing brace follows the last value directly.
    out += closingIndent;
    out += '}';
}

bool isHex(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// Reads exactly `count` ASCII digits starting at `from`. For example, "2024" read from 0 with a
// count of 4 gives 2024. Running past the end, or meeting any character outside 0–9, gives
// nullopt, so callers may advance `pos` blindly and let the next call catch it.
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

// Writes UTC to the second, dropping milliseconds. The year is zero-padded to at least four
// digits, with a leading minus when negative: year 5 becomes "0005" and year -44 becomes "-0044".
QString LogbookJSON::timestampText(const QDateTime& time)
{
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
    // isDigit also accepts digits of other scripts, hence the extra check for ASCII; only 4 to 6
    // year digits are accepted.
    qsizetype yearDigits = 0;
    while (pos + yearDigits < text.size() && text[pos + yearDigits].isDigit() &&
           text[pos + yearDigits].unicode() < 0x80)
        ++yearDigits;
    if (yearDigits < 4 || yearDigits > 6)
        return std::nullopt;
    const auto year = digits(text, pos, yearDigits);
    pos += yearDigits;
    auto expect = [&](char16_t c) { return pos < text.size() && text[pos++] == c; };
    if (!year || !expect(u'-'))
        return std::nullopt;
    const auto month = digits(text, pos, 2);
    pos += 2;
    if (!month || !expect(u'-'))
        return std::nullopt;
    const auto day = digits(text, pos, 2);
    pos += 2;
    if (!day || !expect(u'T'))
        return std::nullopt;
    const auto hour = digits(text, pos, 2);
    pos += 2;
    if (!hour || !expect(u':'))
        return std::nullopt;
    const auto minute = digits(text, pos, 2);
    pos += 2;
    if (!minute || !expect(u':'))
        return std::nullopt;
    const auto second = digits(text, pos, 2);
    pos += 2;
    // A zone designator must follow the seconds, so fractional seconds or a missing zone are
    // rejected.
    if (!second || pos >= text.size())
        return std::nullopt;
    int offsetSeconds = 0;
    if (text[pos] == u'Z') {
        ++pos;
    } else if (text[pos] == u'+' || text[pos] == u'-') {
        const int offsetSign = text[pos] == u'-' ? -1 : 1;
        ++pos;
        const auto offsetHours = digits(text, pos, 2);
        pos += 2;
        if (!offsetHours || !expect(u':'))
            return std::nullopt;
        const auto offsetMinutes = digits(text, pos, 2);
        pos += 2;
        if (!offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59)
            return std::nullopt;
        // "+02:00" gives 7200 seconds, which is subtracted below: 12:00+02:00 becomes 10:00Z.
        offsetSeconds = offsetSign * (*offsetHours * 3600 + *offsetMinutes * 60);
    } else {
        return std::nullopt;
    }
    // Any trailing text after the zone rejects the whole timestamp.
    if (pos != text.size())
        return std::nullopt;
    const QDate date(sign * *year, *month, *day);
    const QTime time(*hour, *minute, *second);
    // QDate rejects days such as 30 February, and QTime rejects an hour of 24 or a second of 60.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime utc = QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
    if (!utc.isValid())
        return std::nullopt;
    return utc;
}

QByteArray LogbookJSON::canonicalContacts(const QList<LocalQSO>& contacts)
{
    QByteArray out;
    // Only a capacity hint of about 320 bytes per contact; the output may grow past it.
    out.reserve(contacts.size() * 320 + 2);
    out += '[';
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        if (i > 0)
            out += ',';
        // No spaces and no indentation, so the same contacts in the same order always give the
        // same bytes; the checksum depends on both the content and the list order.
        appendContact(out, contacts[i], ":", QByteArray(), QByteArray());
    }
    out += ']';
    return out;
}

QString LogbookJSON::checksum(const QList<LocalQSO>& contacts)
{
    // Hashes the canonical form, not the archive bytes, so the archive's indentation never affects
    // the checksum.
    return sha256Hex(canonicalContacts(contacts));
}

QByteArray LogbookJSON::encodeArchive(const QList<LocalQSO>& contacts, const QString& checksum)
{
    QByteArray out;
    out.reserve(contacts.size() * 420 + 200);
    out += "{\n  \"checksum\" : ";
    appendString(out, checksum);
    out += ",\n  \"contacts\" : [";
    static const QByteArray keyIndent("\n      ");
    static const QByteArray closingIndent("\n    ");
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        // Each contact starts on its own line, indented four spaces, and its keys are indented
        // six.
        out += i > 0 ? ",\n    " : "\n    ";
        appendContact(out, contacts[i], " : ", keyIndent, closingIndent);
    }
    // An empty list is written as "[]" on the same line as its key.
    out += contacts.isEmpty() ? "]" : "\n  ]";
    out += ",\n  \"schemaVersion\" : 2\n}\n";
    return out;
}

// Accepts only the bare 36-character 8-4-4-4-12 hex form with hyphens, checked before
// QUuid::fromString sees the text.
std::optional<QUuid> LogbookJSON::parseUUID(const QString& text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (int i = 0; i < 36; ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != u'-' : !isHex(text[i]))
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

std::variant<LocalLogbookArchive, LocalLogbookError> LogbookJSON::decodeArchive(const QByteArray& data)
{
    // Any reader failure becomes invalidFile, with no further detail.
    auto archive = LogbookJSONReader::read(data);
    if (!archive)
        return LocalLogbookError::invalidFile;
    return std::move(*archive);
}

} // namespace velmo
