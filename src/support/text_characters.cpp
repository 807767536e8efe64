#include "support/text_characters.h"

#include <QChar>
#include <algorithm>

namespace velmo::TextCharacters
{

bool isControlCharacter(char16_t c)
{
    return (c < 0x20 && c != u'\n' && c != u'\r') || (c >= 0x7f && c <= 0x9f);
}

bool hasControlCharacter(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return isControlCharacter(c.unicode()); });
}

bool hasControlCharacter(QByteArrayView bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x80 && isControlCharacter(u);
    });
}

bool hasLineBreak(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c == u'\n' || c == u'\r'; });
}

bool hasUnwritableCharacter(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(u) || u == 0xfffe || u == 0xffff)
            return true;
    }
    return false;
}

Fault singleLineFault(QStringView text)
{
    if (hasControlCharacter(text) || hasLineBreak(text))
        return Fault::controlCharacter;
    if (hasUnwritableCharacter(text))
        return Fault::unwritableCharacter;
    return Fault::none;
}

namespace
{

// A character a line shows as a space: a line break of any kind, or a tab.
bool isSpaceInALine(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == 0x85 || c == 0x2028 ||
           c == 0x2029;
}

} // namespace

OneLine asOneLine(QStringView text)
{
    OneLine line;
    if (isOneLine(text)) {
        line.text = text.toString();
        return line;
    }
    line.text.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (isSpaceInALine(c)) {
            line.text.append(u' ');
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (isControlCharacter(c)) {
            line.controlsLeftOut = true;
        } else {
            line.text.append(QChar(c));
        }
    }
    return line;
}

bool isOneLine(QStringView text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        return isSpaceInALine(c.unicode()) || isControlCharacter(c.unicode());
    });
}

} // namespace velmo::TextCharacters
