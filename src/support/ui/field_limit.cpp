#include "support/ui/field_limit.h"

#include "support/text_bounds.h"
#include "support/ui/outcome_on_arrival.h"

#include <QLineEdit>
#include <QLocale>

namespace velmo
{

qsizetype FieldLimit::sizeOf(QStringView text) const
{
    if (unit == Unit::characters)
        return text.size();
    // UTF-8 bytes without making them: 1 to 3 a code unit, a surrogate pair 4 in all.
    qsizetype bytes = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        bytes += u < 0x80 ? 1 : u < 0x800 || QChar::isSurrogate(u) ? 2 : 3;
    }
    return bytes;
}

qsizetype FieldLimit::room() const
{
    return unit == Unit::characters ? TextBounds::codeUnitBound(amount) : amount;
}

QString FieldLimit::said() const
{
    const QLocale english(QLocale::English);
    if (unit == Unit::characters)
        return QStringLiteral("%1 characters").arg(english.toString(amount));
    if (amount % 1000 != 0)
        return QStringLiteral("%1 bytes").arg(english.toString(amount));
    return QStringLiteral("%1 KB").arg(english.toString(amount / 1000));
}

QString cutSentence(FieldLimit limit)
{
    return QStringLiteral("Cut to fit: this field takes at most %1.").arg(limit.said());
}

QString refusedSentence(FieldLimit limit)
{
    return QStringLiteral("Not taken: this field takes at most %1.").arg(limit.said());
}

void boundField(QLineEdit* field, FieldLimit limit)
{
    const int room = int(limit.room());
    field->setMaxLength(room);
    // Only a text cut to fit fills the field to its code-unit bound: characters of real text take far
    // fewer than 16 units each.
    QObject::connect(field, &QLineEdit::textChanged, field, [field, limit, room](const QString& text) {
        if (text.size() >= room)
            tellAtField(field, cutSentence(limit));
    });
}

void tellAtField(QWidget* field, const QString& sentence)
{
    if (field->hasFocus())
        sayOutcomeInPlace(field, sentence);
    else
        sayOutcomeOnArrival(field, sentence);
}

} // namespace velmo
