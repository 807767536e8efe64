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

// A control character a line leaves out: one that is not a line break or a tab. Branch-free, so a scan of
// it runs as vector code.
constexpr bool isLeftOut(char16_t c)
{
    const unsigned u = c;
    return (u < 0x09u) | (u - 0x0eu < 0x12u) | ((u - 0x7fu < 0x21u) & (u != 0x85u));
}

// A surrogate half, U+FFFE or U+FFFF: what may be a character no file can carry. Branch-free too.
constexpr bool mayBeUnwritable(char16_t c)
{
    const unsigned u = c;
    return (u - 0xd800u < 0x800u) | (u >= 0xfffeu);
}

// Whether `text` holds a unit `found` is true of, at the speed of a scan: blocks of a fixed length with no
// early exit inside, which the compiler makes vector code of.
template <typename Found> bool scanFor(QStringView text, Found found)
{
    constexpr qsizetype block = 64;
    const char16_t* units = text.utf16();
    const qsizetype whole = text.size() / block * block;
    for (qsizetype from = 0; from < whole; from += block) {
        unsigned any = 0;
        for (qsizetype i = 0; i < block; ++i)
            any |= unsigned(found(units[from + i]));
        if (any != 0)
            return true;
    }
    return std::any_of(units + whole, units + text.size(), found);
}

} // namespace

bool OneLineUnits::next(char16_t& unit)
{
    while (at_ < text_.size()) {
        const char16_t c = text_[at_++].unicode();
        if (isLeftOut(c)) {
            controlsLeftOut_ = true;
            continue;
        }
        const bool pairEnds = afterHigh_;
        afterHigh_ = false;
        if (isSpaceInALine(c)) {
            if (c == u'\r' && at_ < text_.size() && text_[at_] == u'\n')
                ++at_;
            unit = u' ';
            return true;
        }
        // A character no file can carry is left out as a control character is: half a pair alone, U+FFFE,
        // U+FFFF.
        const bool whole = QChar::isLowSurrogate(c)    ? pairEnds
                           : QChar::isHighSurrogate(c) ? (afterHigh_ = lowSurrogateFollows())
                                                       : c != 0xfffe && c != 0xffff;
        if (!whole) {
            unwritableLeftOut_ = true;
            continue;
        }
        unit = c;
        return true;
    }
    return false;
}

bool OneLineUnits::lowSurrogateFollows() const
{
    qsizetype at = at_;
    while (at < text_.size() && isLeftOut(text_[at].unicode()))
        ++at;
    return at < text_.size() && text_[at].isLowSurrogate();
}

bool OneLineUnits::unwritableInRest() const
{
    // A scan first, as for the controls: most texts hold no surrogate, U+FFFE or U+FFFF at all.
    if (!scanFor(rest(), mayBeUnwritable))
        return false;
    OneLineUnits reader = *this;
    reader.unwritableLeftOut_ = false;
    for (char16_t unit = 0; reader.next(unit);) {
    }
    return reader.unwritableLeftOut_;
}

bool leavesControlsOut(QStringView text)
{
    return scanFor(text, isLeftOut);
}

OneLine asOneLine(QStringView text)
{
    OneLine line;
    if (isOneLine(text) && !hasUnwritableCharacter(text)) {
        line.text = text.toString();
        return line;
    }
    line.text.reserve(text.size());
    OneLineUnits units(text);
    for (char16_t unit = 0; units.next(unit);)
        line.text.append(QChar(unit));
    line.controlsLeftOut = units.controlsLeftOut();
    line.unwritableLeftOut = units.unwritableLeftOut();
    return line;
}

bool isOneLine(QStringView text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        return isSpaceInALine(c.unicode()) || isControlCharacter(c.unicode());
    });
}

} // namespace velmo::TextCharacters
