/*
 * Turns a QJsonValue into the same bytes on every run by recursing through writeValue. Arrays keep
 * their order, and object members are sorted by key. Strings go through writeString, which walks
 * UTF-16 units, encodes paired surrogates and plain characters as UTF-8 itself, and escapes only
 * quote, backslash, control characters and, on request, the slash. Numbers are written either from
 * Qt's 64-bit integer or through writeNumber. The options pass unchanged down the recursion, and
 * depth only sets the indentation of pretty output.
 */
#include "support/json_writer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <utility>

namespace velmo
{

namespace
{

// Doubles hold every integer up to 2^53 exactly; beyond that the shortest form is the honest one.
constexpr double largestExactInteger = 9007199254740992.0;

void writeEscape(QByteArray& out, char16_t unit)
{
    static const char hex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += hex[(unit >> shift) & 0xf];
}

// Picks the byte count by range: below 0x80 one byte, below 0x800 two, below 0x10000 three, else
// four. For example, U+00E9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
void writeUtf8(QByteArray& out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Walks UTF-16 code units so that a lone surrogate, which Qt's JSON reader accepts from a "\udXXX"
// escape and UTF-8 cannot hold, is written back as the same escape instead of being replaced.
void writeString(QByteArray& out, const QString& text, bool escapeSlashes)
{
    out += '"';
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text.at(i).unicode();
        // Only a high surrogate directly followed by a low one forms a pair; the two become one
        // four-byte UTF-8 sequence, and the loop skips the low unit.
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            writeUtf8(out, QChar::surrogateToUcs4(unit, text.at(i + 1).unicode()));
            ++i;
            continue;
        }
        switch (unit) {
        case u'"':
            out += "\\\"";
            break;
        case u'\\':
            out += "\\\\";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        case u'\b':
            out += "\\b";
            break;
        case u'\f':
            out += "\\f";
            break;
        case u'/':
            out += escapeSlashes ? "\\/" : "/";
            break;
        default:
            if (unit < 0x20 || QChar::isSurrogate(unit))
                writeEscape(out, unit);
            else
                writeUtf8(out, unit);
        }
    }
    out += '"';
}

void writeNumber(QByteArray& out, double number)
{
    if (!std::isfinite(number)) {
        // JSON has no form for these; null keeps the document readable.
        out += "null";
    } else if (number == std::trunc(number) && std::fabs(number) <= largestExactInteger) {
        // An integral value within 2^53 is written as an integer, so 3.0 gives "3".
        out += QByteArray::number(static_cast<qint64>(number));
    } else {
        // Other finite values get the shortest text that reads back to the same double.
        out += QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
    }
}

// Indents two spaces per level; depth 2 gives a newline and four spaces.
void newline(QByteArray& out, int depth)
{
    out += '\n';
    out += QByteArray(depth * 2, ' ');
}

void writeValue(QByteArray& out, const QJsonValue& value, const JsonWriteOptions& options, int depth)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out += "null";
        break;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        break;
    case QJsonValue::Double:
        // A number Qt holds as a 64-bit integer is written from that integer, so its digits never
        // pass through a double.
        if (value.isDouble() && value.toVariant().typeId() == QMetaType::LongLong)
            out += QByteArray::number(value.toInteger());
        else
            writeNumber(out, value.toDouble());
        break;
    case QJsonValue::String:
        writeString(out, value.toString(), options.escapeSlashes);
        break;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        out += '[';
        for (qsizetype i = 0; i < array.size(); ++i) {
            // A comma goes before every element but the first, so none trails.
            if (i > 0)
                out += ',';
            if (options.pretty)
                newline(out, depth + 1);
            writeValue(out, array.at(i), options, depth + 1);
        }
        // An empty array stays "[]" in pretty output, with no line break inside.
        if (options.pretty && !array.isEmpty())
            newline(out, depth);
        out += ']';
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        // Members are taken through the iterator: Qt gives a key that starts with U+FEFF back without it, and
        // value() does not find the member again by that key.
        QList<std::pair<QString, QJsonValue>> members;
        for (auto it = object.begin(); it != object.end(); ++it)
            members.append({it.key(), it.value()});
        // QString's operator< compares UTF-16 code units, so the member order is the same on every
        // run.
        std::stable_sort(members.begin(), members.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        out += '{';
        for (qsizetype i = 0; i < members.size(); ++i) {
            if (i > 0)
                out += ',';
            if (options.pretty)
                newline(out, depth + 1);
            writeString(out, members.at(i).first, options.escapeSlashes);
            out += options.pretty ? " : " : ":";
            writeValue(out, members.at(i).second, options, depth + 1);
        }
        if (options.pretty && !members.isEmpty())
            newline(out, depth);
        out += '}';
        break;
    }
    }
}

} // namespace

QByteArray writeJson(const QJsonValue& value, const JsonWriteOptions& options)
{
    QByteArray out;
    // The top level starts at depth zero, so the closing bracket of pretty output sits at column
    // zero.
    writeValue(out, value, options, 0);
    return out;
}

} // namespace velmo
