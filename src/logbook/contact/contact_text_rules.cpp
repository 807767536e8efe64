#include "logbook/contact/contact_text_rules.h"

#include "support/graphemes.h"
#include "support/text_characters.h"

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

// The one character rule of every value of the program.
bool ContactTextRules::isControlCharacter(char16_t c)
{
    return TextCharacters::isControlCharacter(c);
}

bool ContactTextRules::hasControlCharacter(QStringView text)
{
    return TextCharacters::hasControlCharacter(text);
}

bool ContactTextRules::hasUnwritableCharacter(QStringView text)
{
    return TextCharacters::hasUnwritableCharacter(text);
}

bool ContactTextRules::hasControlCharacter(QByteArrayView bytes)
{
    return TextCharacters::hasControlCharacter(bytes);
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
