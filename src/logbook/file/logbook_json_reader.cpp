/*
 * Reads the logbook file's JSON straight from its bytes through one Reader whose cursor p_ walks
 * toward end_. Each parsing step skips leading whitespace, consumes what it recognises and reports
 * failure at the first mismatch, and any failure abandons the whole read. archive() and contacts()
 * are the entry points; object() and array() drive per-member and per-element callbacks, string()
 * resolves escapes and raw UTF-8, and contact() gathers one contact's fields before checking and
 * converting them. The inContactText_ flag is set only around a contact's text values and lets
 * lone surrogate escapes through there when the caller asked for that.
 */
#include "logbook/file/logbook_json_reader.h"

#include "logbook/contact/contact_fields.h"
#include "logbook/file/logbook_json_values.h"
#include "support/hex_digit.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace velmo
{

namespace
{

// Nesting limit for values that are only skipped: skipValue refuses anything deeper, so a deeply
// nested unknown value cannot exhaust the stack through recursion.
constexpr int maximumDepth = 512;

class Reader
{
  public:
    // A value-initialised LoneHalves is its first enumerator, refused, which is what readContacts
    // gets.
    explicit Reader(const QByteArray& data, LogbookJSONReader::LoneHalves halves = {})
        : p_(data.constData()), end_(data.constData() + data.size()),
          halvesKept_(halves == LogbookJSONReader::LoneHalves::keptInContactTexts)
    {
    }

    // The top-level object must hold "schemaVersion" and "contacts"; "checksum" may be absent or
    // null, and unknown keys are skipped at depth 0.
    std::optional<LocalLogbookArchive> archive()
    {
        LocalLogbookArchive result;
        std::optional<qint64> schema;
        bool sawContacts = false;
        const bool ok = object([&](const QByteArray& key) {
            if (key == "schemaVersion") {
                schema = integer();
                return schema.has_value();
            }
            if (key == "checksum") {
                // Reset first so that a repeated "checksum" whose last value is null leaves none,
                // not an earlier string.
                result.checksum.reset();
                return nullOr([&] {
                    result.checksum = string();
                    return result.checksum.has_value();
                });
            }
            if (key == "contacts") {
                sawContacts = true;
                return contactList(result.contacts);
            }
            return skipValue(0);
        });
        skipSpace();
        // Whole values such as 2.0 or 2e0 already passed integer(); only the int range is left to
        // check before the narrowing cast. Any non-whitespace byte after the object also refuses
        // the file.
        if (!ok || p_ != end_ || !schema || !sawContacts || *schema < std::numeric_limits<int>::min() ||
            *schema > std::numeric_limits<int>::max())
            return std::nullopt;
        result.schemaVersion = static_cast<int>(*schema);
        return result;
    }

    // Used by readContacts: a bare contacts array with nothing but whitespace after it.
    std::optional<QList<LocalQSO>> contacts()
    {
        QList<LocalQSO> list;
        const bool ok = contactList(list);
        skipSpace();
        if (!ok || p_ != end_)
            return std::nullopt;
        return list;
    }

  private:
    const char* p_;
    const char* end_;
    const bool halvesKept_;
    // A contact's text field is being read: a lone half is kept there when halvesKept_.
    bool inContactText_ = false;

    void skipSpace()
    {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }

    // Whitespace is skipped first, so any structural character may be preceded by whitespace.
    bool take(char c)
    {
        skipSpace();
        if (p_ < end_ && *p_ == c) {
            ++p_;
            return true;
        }
        return false;
    }

    // Compares byte by byte and moves the cursor only on a full match: "nul" at the end of input
    // fails and leaves p_ where it was.
    bool literal(const char* word)
    {
        skipSpace();
        const char* q = p_;
        for (; *word; ++word, ++q)
            if (q >= end_ || *q != *word)
                return false;
        p_ = q;
        return true;
    }

    // "{}" is accepted; a trailing comma such as {"a":1,} fails because rawKey then meets '}'
    // where a quote must be.
    template <typename Member> bool object(Member member)
    {
        if (!take('{'))
            return false;
        if (take('}'))
            return true;
        do {
            skipSpace();
            const auto key = rawKey();
            if (!key || !take(':') || !member(*key))
                return false;
        } while (take(','));
        return take('}');
    }

    template <typename Element> bool array(Element element)
    {
        if (!take('['))
            return false;
        if (take(']'))
            return true;
        do {
            if (!element())
                return false;
        } while (take(','));
        return take(']');
    }

    template <typename Value> bool nullOr(Value value)
    {
        if (literal("null"))
            return true;
        return value();
    }

    // Keys as UTF-8 bytes, escapes resolved.
    std::optional<QByteArray> rawKey()
    {
        const auto text = string();
        if (!text)
            return std::nullopt;
        return text->toUtf8();
    }

    // Exactly four hexadecimal digits form one UTF-16 unit, and the cursor moves only on success:
    // "00e9" gives 0x00e9.
    std::optional<char16_t> hex4()
    {
        if (end_ - p_ < 4)
            return std::nullopt;
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexDigitValue(p_[i]);
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + digit;
        }
        p_ += 4;
        return static_cast<char16_t>(value);
    }

    // One UTF-8 sequence as a scalar; refuses overlong forms, surrogates and values past U+10FFFF.
    std::optional<char32_t> utf8Scalar()
    {
        const auto lead = static_cast<unsigned char>(*p_);
        int length;
        char32_t scalar;
        if (lead < 0x80)
            return static_cast<char32_t>(*p_++);
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
            scalar = lead & 0x1f;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            scalar = lead & 0x0f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            scalar = lead & 0x07;
        } else {
            return std::nullopt;
        }
        // Checked before any continuation byte is read, so a sequence cut off by the end of input
        // fails without reading past end_.
        if (end_ - p_ < length)
            return std::nullopt;
        for (int i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(p_[i]);
            if ((next & 0xc0) != 0x80)
                return std::nullopt;
            scalar = (scalar << 6) | (next & 0x3f);
        }
        // Indexed by sequence length: E0 80 80 decodes to 0, below 0x800, and is refused as
        // overlong; F4 90 80 80 exceeds U+10FFFF.
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (scalar < smallest[length] || scalar > 0x10ffff || (scalar >= 0xd800 && scalar <= 0xdfff))
            return std::nullopt;
        p_ += length;
        return scalar;
    }

    std::optional<QString> string()
    {
        skipSpace();
        if (p_ >= end_ || *p_ != '"')
            return std::nullopt;
        ++p_;
        // Plain ASCII runs are the common case: take them whole.
        const char* runStart = p_;
        while (p_ < end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20 &&
               static_cast<unsigned char>(*p_) < 0x80)
            ++p_;
        QString text = QString::fromLatin1(runStart, p_ - runStart);
        // Each pass handles one closing quote, one raw UTF-8 sequence or one escape; raw control
        // bytes below 0x20 are refused.
        while (true) {
            if (p_ >= end_)
                return std::nullopt;
            const char c = *p_;
            if (c == '"') {
                ++p_;
                return text;
            }
            if (static_cast<unsigned char>(c) < 0x20)
                return std::nullopt;
            if (c != '\\') {
                const auto scalar = utf8Scalar();
                if (!scalar)
                    return std::nullopt;
                const char32_t value = *scalar;
                // fromUcs4 yields a surrogate pair for scalars above U+FFFF.
                text.append(QStringView(QChar::fromUcs4(value)));
                continue;
            }
            ++p_;
            if (p_ >= end_)
                return std::nullopt;
            const char escape = *p_++;
            switch (escape) {
            case '"':
            case '\\':
            case '/':
                text.append(QLatin1Char(escape));
                break;
            case 'b':
                text.append(u'\b');
                break;
            case 'f':
                text.append(u'\f');
                break;
            case 'n':
                text.append(u'\n');
                break;
            case 'r':
                text.append(u'\r');
                break;
            case 't':
                text.append(u'\t');
                break;
            case 'u': {
                const auto unit = hex4();
                if (!unit)
                    return std::nullopt;
                if (QChar::isHighSurrogate(*unit) && end_ - p_ >= 2 && p_[0] == '\\' && p_[1] == 'u') {
                    const char* next = p_;
                    p_ += 2;
                    const auto low = hex4();
                    if (low && QChar::isLowSurrogate(*low)) {
                        text.append(QChar(*unit));
                        text.append(QChar(*low));
                        break;
                    }
                    p_ = next;
                }
                // Only a whole pair makes a scalar; a lone half is no text, unless kept for the rules.
                if (QChar::isSurrogate(*unit) && !(halvesKept_ && inContactText_))
                    return std::nullopt;
                text.append(QChar(*unit));
                break;
            }
            default:
                return std::nullopt;
            }
        }
    }

    // The JSON number grammar; its text, or nothing.
    std::optional<QByteArray> numberText()
    {
        skipSpace();
        const char* start = p_;
        auto digits = [&] {
            const char* from = p_;
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
            return p_ > from;
        };
        if (p_ < end_ && *p_ == '-')
            ++p_;
        // A leading zero stands alone: from "01" only "0" is taken, and the enclosing object or
        // array then fails on the "1" left behind.
        if (p_ < end_ && *p_ == '0')
            ++p_;
        else if (!digits())
            return std::nullopt;
        if (p_ < end_ && *p_ == '.') {
            ++p_;
            if (!digits())
                return std::nullopt;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-'))
                ++p_;
            if (!digits())
                return std::nullopt;
        }
        return QByteArray(start, p_ - start);
    }

    // An integral number: plain digits exactly, other forms when they hold a whole value.
    std::optional<qint64> integer()
    {
        const auto text = numberText();
        if (!text)
            return std::nullopt;
        bool ok = false;
        // Plain digits that fit qint64 take this exact path; "1e3" or "5.0" fail it and fall
        // through to strtod.
        const qint64 whole = text->toLongLong(&ok);
        if (ok)
            return whole;
        const double value = std::strtod(text->constData(), nullptr);
        // Only finite whole values up to 9.0e15 in magnitude pass: "1e3" gives 1000, while "2.5"
        // and "1e300" are refused.
        if (!std::isfinite(value) || value != std::trunc(value) || std::fabs(value) > 9.0e15)
            return std::nullopt;
        return static_cast<qint64>(value);
    }

    // Strings and numbers are checked as strictly as kept values, so an unknown key must still
    // hold valid JSON.
    bool skipValue(int depth)
    {
        if (depth > maximumDepth)
            return false;
        skipSpace();
        if (p_ >= end_)
            return false;
        switch (*p_) {
        case '{':
            return object([&](const QByteArray&) { return skipValue(depth + 1); });
        case '[':
            return array([&] { return skipValue(depth + 1); });
        case '"':
            return string().has_value();
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            return numberText().has_value();
        }
    }

    bool contactList(QList<LocalQSO>& list)
    {
        // Cleared so a repeated "contacts" key keeps only its last list. The reservation follows
        // the bytes left: 3,000,000 bytes reserve 10,000 entries.
        list.clear();
        // A stored contact takes about 350 bytes; growing the list step by step costs more than this.
        list.reserve(std::min<qsizetype>((end_ - p_) / 300, 10'001));
        return array([&] {
            auto contact = this->contact();
            if (contact)
                list.append(std::move(*contact));
            return contact.has_value();
        });
    }

    // frequencyHz, id, mode, startedAt and every row that may not be absent are required; unknown
    // keys are skipped at depth 1. Values are converted only once the whole object is read, so key
    // order does not matter.
    std::optional<LocalQSO> contact()
    {
        LocalQSO qso;
        std::optional<QString> id, mode, started;
        std::optional<qint64> frequency;
        // The text fields by their rows; one that may be absent also reads null as absent.
        constexpr auto rowCount = std::size(ContactFields::rows);
        std::optional<QString> texts[rowCount];
        auto text = [&](std::optional<QString>& into) {
            into = string();
            return into.has_value();
        };
        const bool ok = object([&](const QByteArray& key) {
            if (key == "frequencyHz")
                return (frequency = integer()).has_value();
            if (key == "id")
                return text(id);
            if (key == "mode")
                return text(mode);
            if (key == "startedAt")
                return text(started);
            for (size_t i = 0; i < rowCount; ++i) {
                const ContactFieldRow& row = ContactFields::rows[i];
                if (key != QByteArrayView(row.jsonKey.data(), row.jsonKey.size()))
                    continue;
                // Set around the value only, never the key, so a key never keeps a lone half.
                inContactText_ = true;
                bool read;
                if (!row.mayBeAbsent) {
                    read = text(texts[i]);
                } else {
                    // Reset so a repeated key whose last value is null leaves the field absent.
                    texts[i].reset();
                    read = nullOr([&] { return text(texts[i]); });
                }
                inContactText_ = false;
                return read;
            }
            return skipValue(1);
        });
        if (!ok || !frequency || !id || !mode || !started)
            return std::nullopt;
        // A row that was read is set on the contact; a required row never read refuses the
        // contact. A null for a required row already failed in text().
        for (size_t i = 0; i < rowCount; ++i) {
            const ContactFieldRow& row = ContactFields::rows[i];
            if (texts[i])
                row.set(qso, *texts[i]);
            else if (!row.mayBeAbsent)
                return std::nullopt;
        }
        // An id not in the hyphenated 36-character form, an unknown mode name or a refused
        // timestamp drops the contact, and with it the whole read.
        const auto uuid = LogbookJSON::parseUUID(*id);
        const auto qsoMode = QSOModes::fromRawValue(*mode);
        const auto time = LogbookJSON::parseTimestamp(*started);
        if (!uuid || !qsoMode || !time)
            return std::nullopt;
        qso.id = *uuid;
        qso.startedAt = *time;
        qso.frequencyHz = *frequency;
        qso.mode = *qsoMode;
        return qso;
    }
};

} // namespace

// Any failure anywhere gives nothing, never a partial archive.
std::optional<LocalLogbookArchive> LogbookJSONReader::read(const QByteArray& data, LoneHalves halves)
{
    return Reader(data, halves).archive();
}

std::optional<QList<LocalQSO>> LogbookJSONReader::readContacts(const QByteArray& data)
{
    return Reader(data).contacts();
}

} // namespace velmo
