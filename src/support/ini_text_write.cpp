#include "support/ini_text.h"

#include "support/hex_digit.h"

#include <QList>

#include <utility>

namespace velmo::IniText
{

namespace
{

constexpr char hexDigits[] = "0123456789ABCDEF";

bool isKeyCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'-' || c == u'.';
}

// Letters, digits and "_-." stay; '/' becomes '\'; anything else is "%XX" or "%UXXXX".
QByteArray escapedKey(const QString& key)
{
    QByteArray result;
    result.reserve(key.size());
    for (const QChar qc : key) {
        const char16_t c = qc.unicode();
        if (c == u'/') {
            result += '\\';
        } else if (isKeyCharacter(c)) {
            result += static_cast<char>(c);
        } else if (c <= 0xFF) {
            result += '%';
            result += hexDigits[c >> 4];
            result += hexDigits[c & 0xF];
        } else {
            result += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                result += hexDigits[(c >> shift) & 0xF];
        }
    }
    return result;
}

char letterEscape(char16_t c)
{
    switch (c) {
    case u'\a':
        return 'a';
    case u'\b':
        return 'b';
    case u'\f':
        return 'f';
    case u'\n':
        return 'n';
    case u'\r':
        return 'r';
    case u'\t':
        return 't';
    case u'\v':
        return 'v';
    case u'"':
        return '"';
    case u'\\':
        return '\\';
    default:
        return 0;
    }
}

void appendHexEscape(QByteArray& out, char16_t c)
{
    out += "\\x" + QByteArray::number(c, 16);
}

// QSettings' stored form of a string: a NUL needs the "@String(...)" form, a leading '@' is doubled.
QString storedForm(const QString& value)
{
    if (value.contains(QChar(u'\0')))
        return QStringLiteral("@String(") + value + u')';
    if (value.startsWith(u'@'))
        return u'@' + value;
    return value;
}

// A stored form as the line's text: quoted where it has separators or outer spaces, escaped inside.
QByteArray escapedValue(const QString& text)
{
    const bool quoted = text.startsWith(u' ') || text.endsWith(u' ') || text.contains(u',') ||
                        text.contains(u';') || text.contains(u'=');
    QByteArray out;
    out.reserve(text.size() + 2);
    if (quoted)
        out += '"';
    // A numeric escape runs on through digits, so a digit right after one is escaped as well.
    bool afterNumericEscape = false;
    // The reader drops a byte order mark that comes before any other undecoded byte.
    bool decodedBefore = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool wasAfterNumericEscape = std::exchange(afterNumericEscape, false);
        if (c == u'\0') {
            out += "\\0";
            afterNumericEscape = true;
        } else if (const char letter = letterEscape(c)) {
            out += '\\';
            out += letter;
        } else if (c < 0x20 || (wasAfterNumericEscape && c < 0x80 && hexDigitValue(char(c)) >= 0)) {
            appendHexEscape(out, c);
            afterNumericEscape = true;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            decodedBefore = true;
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += QStringView(text).sliced(i, 2).toUtf8();
            decodedBefore = true;
            ++i;
        } else if (QChar::isSurrogate(c) || (c == 0xFEFF && !decodedBefore)) {
            // QSettings would lose these in UTF-8; escaped they read back as they were.
            appendHexEscape(out, c);
            afterNumericEscape = true;
        } else {
            out += QStringView(text).sliced(i, 1).toUtf8();
            decodedBefore = true;
        }
    }
    if (quoted)
        out += '"';
    return out;
}

QByteArray sectionHeader(const QString& group)
{
    // QSettings saves every spelling of "general" as "%General"; keeping the spelling reads back the same.
    if (group.compare(u"general", Qt::CaseInsensitive) == 0)
        return '[' + ('%' + group.toLatin1()) + ']';
    return '[' + escapedKey(group) + ']';
}

} // namespace

QByteArray write(const QMap<QString, QString>& values, const QMap<QString, QString>& kept)
{
    // Groups in order of their names, the general section first; keys in order within each.
    QMap<QString, QMap<QString, QByteArray>> groups;
    const auto add = [&groups](const QString& anyKey, const QString& storedText) {
        const QString key = normalizedKey(anyKey);
        if (key.isEmpty())
            return;
        const qsizetype slash = key.indexOf(u'/');
        if (slash < 0)
            groups[QString()].insert(key, escapedValue(storedText));
        else
            groups[key.first(slash)].insert(key.sliced(slash + 1), escapedValue(storedText));
    };
    for (auto value = kept.cbegin(); value != kept.cend(); ++value)
        add(value.key(), value.value());
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        add(value.key(), storedForm(value.value()));
    QByteArray out;
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        if (!out.isEmpty())
            out += '\n';
        out += group.key().isEmpty() ? QByteArray("[General]") : sectionHeader(group.key());
        out += '\n';
        for (auto value = group.value().cbegin(); value != group.value().cend(); ++value)
            out += escapedKey(value.key()) + '=' + value.value() + '\n';
    }
    return out;
}

} // namespace velmo::IniText
