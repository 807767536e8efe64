#include "logbook/contact/contact_text_rules.h"

#include "radio/callsign_rules.h"
#include "support/graphemes.h"

namespace velmo
{

namespace
{
// Every character is one of the allowed ASCII ones, so the length in code units is the length in
// user-perceived characters.
template <typename Allowed>
bool asciiTextWithin(const QString& text, qsizetype minimum, qsizetype maximum, Allowed allowed)
{
    if (text.size() < minimum || text.size() > maximum)
        return false;
    for (const QChar c : text)
        if (!allowed(c.unicode()))
            return false;
    return true;
}

bool upperOrDigit(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}
} // namespace

bool ContactTextRules::validCallsign(const QString& text)
{
    return CallsignRules::isLoggedCall(text);
}

bool ContactTextRules::validReport(const QString& text)
{
    return asciiTextWithin(text, 0, 8, [](char16_t c) { return upperOrDigit(c) || c == u'+' || c == u'-'; });
}

bool ContactTextRules::validOriginalMode(const QString& text)
{
    return asciiTextWithin(text, 0, 40, [](char16_t c) { return c >= 0x20 && c <= 0x7e; });
}

bool ContactTextRules::withinCharacters(const QString& text, int maximum)
{
    // A user-perceived character is at least one code unit.
    if (text.size() <= maximum)
        return true;
    return graphemeCount(text) <= maximum;
}

QString ContactTextRules::withLineFeeds(QString notes)
{
    if (!notes.contains(u'\r'))
        return notes;
    notes.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return notes.replace(u'\r', u'\n');
}

} // namespace velmo
