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

} // namespace velmo::TextCharacters
