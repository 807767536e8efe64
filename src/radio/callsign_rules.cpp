#include "radio/callsign_rules.h"

#include <QRegularExpression>

namespace velmo
{

bool CallsignRules::isMessageCall(const QString& text)
{
    // Anchored at the very ends of the text, so a trailing line break fails too.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(messageCallPattern));
    return pattern.match(text.toUpper()).hasMatch();
}

bool CallsignRules::isLoggedCall(const QString& text)
{
    // Only ASCII passes, so the length in code units is the length in user-perceived characters.
    if (text.size() < 3 || text.size() > 20)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'/'))
            return false;
    }
    return true;
}

} // namespace velmo
