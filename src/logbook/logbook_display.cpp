#include "logbook/logbook_display.h"

#include "logbook/file/local_logbook_store.h"
#include "support/text_bounds.h"

#include <QChar>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace velmo
{

namespace
{
// 2 for a surrogate pair at `at`, else 1.
qsizetype codePointWidth(QStringView text, qsizetype at)
{
    return text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2 : 1;
}
} // namespace

QString LogbookDisplay::mode(const LocalQSO& contact)
{
    if (contact.mode == QSOMode::other && contact.originalADIFMode) {
        QString text = *contact.originalADIFMode;
        if (contact.originalADIFSubmode)
            text += u'/' + *contact.originalADIFSubmode;
        return text;
    }
    return QSOModes::rawValue(contact.mode);
}

QString LogbookDisplay::bounded(const QString& value, qsizetype characterLimit)
{
    // Within every bound, whatever the text: too short to break any.
    if (value.size() <= std::min(characterLimit, TextBounds::maximumCombiningRun))
        return value;
    QStringView text(value);
    const qsizetype unitLimit = TextBounds::codeUnitBound(characterLimit);
    if (text.size() > unitLimit) {
        text = text.first(unitLimit);
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    // Cut before the first mark beyond a stream-safe run: what follows is not shown.
    text = text.first(TextBounds::streamSafeLength(text));
    // Then the characters, and what they carry beyond their first code point (marks, joiners, selectors):
    // laying out those costs far more than laying out letters. Composed first, so an accented letter typed
    // as a letter and its accent carries nothing.
    const bool cutAlready = text.size() < value.size();
    const bool mayCarry =
        std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x0300; });
    QString shown = mayCarry     ? text.toString().normalized(QString::NormalizationForm_C)
                    : cutAlready ? text.toString()
                                 : value;
    const qsizetype carriedLimit = std::max(characterLimit / 4, TextBounds::maximumCombiningRun);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, shown);
    qsizetype characters = 0;
    qsizetype carried = 0;
    for (qsizetype start = 0, end = finder.toNextBoundary(); end != -1;
         start = end, end = finder.toNextBoundary()) {
        carried += end - start - codePointWidth(shown, start);
        if (++characters > characterLimit || carried > carriedLimit) {
            shown.truncate(start);
            return shown + u'…';
        }
    }
    return cutAlready ? shown + u'…' : shown;
}

QString LogbookDisplay::lookupSentence(const QString& call)
{
    return QStringLiteral("Searching existing contacts for ") + call +
           QStringLiteral(" from a decoded message. Reception does not establish a QSO or add a contact.");
}

QString LogbookDisplay::spokenContact(const LocalQSO& contact)
{
    return bounded(contact.callsign, shortValueCharacters) + QStringLiteral(" at ") +
           LocalLogbookStore::utcText(contact.startedAt);
}

QString LogbookDisplay::spokenRow(const LocalQSO& contact)
{
    return QStringLiteral("Contact ") + spokenContact(contact);
}

QString LogbookDisplay::spokenEdit(const LocalQSO& contact)
{
    return QStringLiteral("Edit contact ") + spokenContact(contact);
}

QString LogbookDisplay::spokenRemove(const LocalQSO& contact)
{
    return QStringLiteral("Remove contact ") + spokenContact(contact);
}

} // namespace velmo
