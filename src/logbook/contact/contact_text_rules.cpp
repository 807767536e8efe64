#include "logbook/contact/contact_text_rules.h"

#include "support/graphemes.h"

#include <algorithm>

namespace velmo
{

namespace
{
char16_t codeUnit(QChar c)
{
    return c.unicode();
}
char16_t codeUnit(char c)
{
    return static_cast<unsigned char>(c);
}

// One pass, each break (a CR LF pair, a lone CR, an LF) written as `lineBreak`; stops once more than `limit`
// breaks and other code units have been written.
template <typename Text> QString lineBreaksAs(const Text& text, QStringView lineBreak, qsizetype limit)
{
    QString out;
    out.reserve(std::min(text.size(), limit + 1) * (lineBreak.size() > 1 ? 2 : 1));
    qsizetype written = 0;
    for (qsizetype i = 0; i < text.size() && written <= limit; ++i, ++written) {
        const char16_t c = codeUnit(text[i]);
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && codeUnit(text[i + 1]) == u'\n')
                ++i;
            out += lineBreak;
        } else {
            out += QChar(c);
        }
    }
    return out;
}
} // namespace

bool ContactTextRules::validCallsign(const QString& text)
{
    return ContactFields::withinRule(ContactFields::row(ContactField::callsign), text);
}

bool ContactTextRules::validReport(const QString& text)
{
    return ContactFields::withinRule(ContactFields::row(ContactField::sentReport), text);
}

bool ContactTextRules::validOriginalMode(const QString& text)
{
    return ContactFields::withinRule(ContactFields::row(ContactField::mode), text);
}

bool ContactTextRules::withinCharacters(const QString& text, int maximum)
{
    // A user-perceived character is at least one code unit.
    if (text.size() <= maximum)
        return true;
    return graphemeCount(text) <= maximum;
}

bool ContactTextRules::isControlCharacter(char16_t c)
{
    return (c < 0x20 && c != u'\n' && c != u'\r') || (c >= 0x7f && c <= 0x9f);
}

bool ContactTextRules::hasControlCharacter(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return isControlCharacter(c.unicode()); });
}

bool ContactTextRules::hasUnwritableCharacter(QStringView text)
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

bool ContactTextRules::hasControlCharacter(QByteArrayView bytes)
{
    // A byte of a UTF-8 sequence is 0x80 or above, never one of the C0 controls or DEL.
    return std::any_of(bytes.begin(), bytes.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x80 && isControlCharacter(u);
    });
}

QString ContactTextRules::withLineBreaks(QStringView notes, QStringView lineBreak)
{
    return lineBreaksAs(notes, lineBreak, notes.size());
}

QString ContactTextRules::withLineFeeds(const QString& notes)
{
    if (!notes.contains(u'\r'))
        return notes;
    return withLineBreaks(notes, u"\n");
}

QString ContactTextRules::withLineFeedsWithin(QByteArrayView ascii, qsizetype limit)
{
    return lineBreaksAs(ascii, u"\n", limit);
}

} // namespace velmo
