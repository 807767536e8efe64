/*
 * Turns lists of contacts into the logbook file's JSON bytes and computes their checksum, and
 * wraps the reader for decoding. Each contact goes through appendContact, which encodes every
 * value once into a scratch buffer and copies it into the indented file form, the compact
 * canonical form, or both. CanonicalHash feeds the canonical list to SHA-256 in 64 KiB pieces, so
 * encodeFile can write the file and hash it in one pass. encodeFile then fills in the checksum.
 * asStored sends contacts through the canonical text and back through the reader, so they come out
 * as a load would give them.
 */
#include "logbook/file/logbook_json.h"

#include "logbook/contact/contact_fields.h"
#include "logbook/file/logbook_json_reader.h"
#include "logbook/file/logbook_json_values.h"
#include "support/json_string_escape.h"
#include "support/sha256.h"
#include "support/uuid.h"

#include <algorithm>
#include <string>

namespace velmo
{

namespace
{

// The encoder writes into std::string: its appends are inline copies, where QByteArray's go through a
// general insert. Reused buffers of one encoding pass:
struct Scratch {
    std::string narrow; // an ASCII text as bytes
    std::string value;  // one value as its JSON token
};

// Pure-ASCII text is narrowed unit by unit into the reused buffer, which skips a UTF-8 conversion.
// Any other text is converted to UTF-8. Both paths escape control characters the same way.
void appendString(std::string& out, QStringView text, Scratch& scratch)
{
    const char16_t* units = reinterpret_cast<const char16_t*>(text.data());
    const bool ascii = std::all_of(units, units + text.size(), [](char16_t u) { return u < 0x80; });
    if (ascii) {
        scratch.narrow.resize(size_t(text.size()));
        std::transform(units, units + text.size(), scratch.narrow.data(), [](char16_t u) { return char(u); });
        appendJsonString(out, scratch.narrow, JsonControlEscapes::Unicode);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    appendJsonString(out, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())),
                     JsonControlEscapes::Unicode);
}

// "6F1C0B2A-0004-4E5F-9A0B-C0FFEE000004": the upper-case text of the id.
void appendId(std::string& out, const QUuid& id)
{
    static const char hex[] = "0123456789ABCDEF";
    // The id's bytes, most significant first, so the text reads in the usual 8-4-4-4-12 grouping.
    const unsigned char bytes[16] = {
        uchar(id.data1 >> 24), uchar(id.data1 >> 16), uchar(id.data1 >> 8), uchar(id.data1),
        uchar(id.data2 >> 8),  uchar(id.data2),       uchar(id.data3 >> 8), uchar(id.data3),
        id.data4[0],           id.data4[1],           id.data4[2],          id.data4[3],
        id.data4[4],           id.data4[5],           id.data4[6],          id.data4[7]};
    // Two quotes, 32 hex digits and 4 dashes fill exactly 38 characters.
    char text[38];
    qsizetype at = 0;
    text[at++] = '"';
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text[at++] = '-';
        text[at++] = hex[bytes[i] >> 4];
        text[at++] = hex[bytes[i] & 0xf];
    }
    text[at++] = '"';
    out.append(text, size_t(at));
}

// Days since 1970-01-01 to a proleptic Gregorian date (the published civil-from-days method).
void civilFromDays(qint64 days, qint64& year, int& month, int& day)
{
    // This shifts the count so that day 0 is 0000-03-01 and the leap day falls at the end of a
    // shifted year. An era is 400 years, or 146 097 days. Worked example: days 0 gives era 4,
    // dayOfEra 135 080, yearOfEra 369, dayOfYear 306 and shiftedMonth 10, which yields 1970-01-01.
    days += 719'468;
    // Floor division, so negative day counts land in the earlier era.
    const qint64 era = (days >= 0 ? days : days - 146'096) / 146'097;
    const qint64 dayOfEra = days - era * 146'097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1'460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    // January and February close the shifted year, so they belong to the next calendar year.
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// "2024-03-01T14:05:00Z", written digit by digit for the years 1 to 9999.
void appendTimestamp(std::string& out, const QDateTime& time, Scratch& scratch)
{
    const qint64 milliseconds = time.toMSecsSinceEpoch();
    // Floor division drops any fraction of a second. For example, -1 ms becomes second -1, which
    // is 1969-12-31T23:59:59.
    const qint64 seconds = milliseconds >= 0 ? milliseconds / 1000 : -((-milliseconds + 999) / 1000);
    // Flooring the days as well keeps secondOfDay within 0 to 86 399 for times before 1970.
    const qint64 days = seconds >= 0 ? seconds / 86'400 : -((-seconds + 86'399) / 86'400);
    const qint64 secondOfDay = seconds - days * 86'400;
    qint64 year = 0;
    int month = 0;
    int day = 0;
    civilFromDays(days, year, month, day);
    // Years that the four-digit template cannot hold are written through
    // LogbookJSON::timestampText instead.
    if (year < 1 || year > 9999) {
        appendString(out, LogbookJSON::timestampText(time), scratch);
        return;
    }
    // The template is 21 characters plus its terminator. The closing quote is appended separately.
    // For the year 2024, two() writes "20" at offset 1 and "24" at offset 3.
    char text[22] = "\"0000-00-00T00:00:00Z";
    auto two = [&](int at, qint64 value) {
        text[at] = char('0' + value / 10);
        text[at + 1] = char('0' + value % 10);
    };
    two(1, year / 100);
    two(3, year % 100);
    two(6, month);
    two(9, day);
    two(12, secondOfDay / 3'600);
    two(15, secondOfDay / 60 % 60);
    two(18, secondOfDay % 60);
    out.append(text, 21);
    out += '"';
}

// One contact object, written as the file's pretty form, as the canonical compact form of the checksum, or
// both at once; each value is encoded once and copied to both.
void appendContact(std::string* pretty, std::string* canonical, const LocalQSO& contact, Scratch& scratch)
{
    bool first = true;
    // The value must already be in scratch.value. It is cleared afterwards so the next field
    // starts empty. The flag `first` decides whether a comma goes before the field.
    auto field = [&](const char* name) {
        if (pretty) {
            pretty->append(first ? "\n      \"" : ",\n      \"");
            pretty->append(name);
            pretty->append("\" : ");
            pretty->append(scratch.value);
        }
        if (canonical) {
            canonical->append(first ? "\"" : ",\"");
            canonical->append(name);
            canonical->append("\":");
            canonical->append(scratch.value);
        }
        first = false;
        scratch.value.clear();
    };
    auto text = [&](const char* name, QStringView value) {
        appendString(scratch.value, value, scratch);
        field(name);
    };
    if (pretty)
        *pretty += '{';
    if (canonical)
        *canonical += '{';
    // The text fields by their rows' keys, every key in sorted order; an absent value is not written.
    auto textField = [&](ContactField which) {
        const ContactFieldRow& row = ContactFields::row(which);
        // A null value means the field is absent, and its key is then left out.
        if (const QString* value = row.value(contact))
            text(row.jsonKey.data(), *value);
    };
    textField(ContactField::callsign);
    // The frequency is written as a bare integer, not a string.
    scratch.value += std::to_string(contact.frequencyHz);
    field("frequencyHz");
    appendId(scratch.value, contact.id);
    field("id");
    // The mode is always written, unlike the optional text fields.
    text("mode", QSOModes::rawValue(contact.mode));
    for (const ContactField which :
         {ContactField::notes, ContactField::mode, ContactField::submode, ContactField::radioModel,
          ContactField::receivedReport, ContactField::sentReport})
        textField(which);
    appendTimestamp(scratch.value, contact.startedAt, scratch);
    field("startedAt");
    if (pretty)
        *pretty += "\n    }";
    if (canonical)
        *canonical += '}';
}

// The canonical list fed to SHA-256 in pieces, so it is never held whole.
class CanonicalHash
{
  public:
    CanonicalHash()
    {
        // Reserving 8 KiB beyond the flush threshold lets a contact that crosses the threshold
        // append without a reallocation.
        text_.reserve(piece + 8 * 1024);
        text_ += '[';
    }

    // Adds one contact; its pretty form goes to `pretty` as well when given.
    void add(std::string* pretty, const LocalQSO& contact, Scratch& scratch)
    {
        if (!first_)
            text_ += ',';
        first_ = false;
        appendContact(pretty, &text_, contact, scratch);
        // Hashing in pieces gives the same digest as hashing the whole text at once. Only up to
        // about one piece is held at any time.
        if (text_.size() >= piece) {
            hash_.update(text_.data(), text_.size());
            text_.clear();
        }
    }

    // Call this once, after the last add. It closes the list and hashes whatever is still
    // buffered.
    QString finish()
    {
        text_ += ']';
        hash_.update(text_.data(), text_.size());
        return sha256Hex(hash_.finish());
    }

  private:
    static constexpr size_t piece = 64 * 1024;
    SHA256 hash_;
    std::string text_;
    bool first_ = true;
};

// The bytes it hashes are the ones canonicalContacts produces: '[' then the contacts joined by ','
// then ']'. So the two always agree.
QString canonicalChecksum(const QList<LocalQSO>& contacts)
{
    CanonicalHash hash;
    Scratch scratch;
    for (const LocalQSO& contact : contacts)
        hash.add(nullptr, contact, scratch);
    return hash.finish();
}

// Both encoders share these heads, so an archive and a file have the same layout.
const char fileHead[] = "{\n  \"checksum\" : ";
const char contactsHead[] = ",\n  \"contacts\" : [";

void appendArchiveTail(std::string& out, bool empty)
{
    // An empty list is written as "[]" with no line break inside.
    out += empty ? "]" : "\n  ]";
    out += ",\n  \"schemaVersion\" : 2\n}\n";
}

} // namespace

QByteArray LogbookJSON::canonicalContacts(const QList<LocalQSO>& contacts)
{
    std::string out;
    // This is only a capacity guess per contact. Larger contacts simply grow the string.
    out.reserve(size_t(contacts.size()) * 320 + 2);
    Scratch scratch;
    out += '[';
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        if (i > 0)
            out += ',';
        appendContact(nullptr, &out, contacts[i], scratch);
    }
    out += ']';
    return QByteArray(out.data(), qsizetype(out.size()));
}

QString LogbookJSON::checksum(const QList<LocalQSO>& contacts)
{
    return canonicalChecksum(contacts);
}

QByteArray LogbookJSON::encodeArchive(const QList<LocalQSO>& contacts, const QString& checksum)
{
    std::string out;
    out.reserve(size_t(contacts.size()) * 420 + 200);
    Scratch scratch;
    out += fileHead;
    // The given checksum is written as it stands, escaped like any other text.
    appendString(out, checksum, scratch);
    out += contactsHead;
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        out += i > 0 ? ",\n    " : "\n    ";
        appendContact(&out, nullptr, contacts[i], scratch);
    }
    appendArchiveTail(out, contacts.isEmpty());
    return QByteArray(out.data(), qsizetype(out.size()));
}

QByteArray LogbookJSON::encodeFile(const QList<LocalQSO>& contacts)
{
    std::string out;
    out.reserve(size_t(contacts.size()) * 420 + 200);
    out += fileHead;
    // The checksum goes first in the file but is known last: its 64 digits are filled in at the end.
    out += '"';
    // Writing a placeholder of the same length keeps every later offset valid when the digest
    // replaces it.
    const size_t checksumAt = out.size();
    out.append(64, '0');
    out += '"';
    out += contactsHead;
    CanonicalHash hash;
    Scratch scratch;
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        out += i > 0 ? ",\n    " : "\n    ";
        hash.add(&out, contacts[i], scratch);
    }
    // This is the digest's 64 hex digits as bytes, copied over the placeholder zeros.
    const QByteArray digest = hash.finish().toLatin1();
    out.replace(checksumAt, 64, digest.constData(), 64);
    appendArchiveTail(out, contacts.isEmpty());
    return QByteArray(out.data(), qsizetype(out.size()));
}

// This returns nullopt when the reader refuses the canonical text. Because timestamps are written
// in whole seconds, every fraction of a second is gone on the way back.
std::optional<QList<LocalQSO>> LogbookJSON::asStored(const QList<LocalQSO>& contacts)
{
    // The canonical list holds each contact's values as the file does; only the white space differs.
    return LogbookJSONReader::readContacts(canonicalContacts(contacts));
}

std::variant<LocalLogbookArchive, LocalLogbookError>
LogbookJSON::decodeArchive(const QByteArray& data, LogbookJSONReader::LoneHalves halves)
{
    auto archive = LogbookJSONReader::read(data, halves);
    // Every reader failure becomes invalidFile. The way lone halves are handled is passed through
    // unchanged.
    if (!archive)
        return LocalLogbookError::invalidFile;
    return std::move(*archive);
}

} // namespace velmo
