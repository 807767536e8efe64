#include "support/ui/bounded_field.h"

#include "support/text_bounds.h"
#include "support/ui/outcome_on_arrival.h"

#include <QLineEdit>

namespace velmo
{

QString cutSentence(FieldLimit limit)
{
    return QStringLiteral("Cut to fit: this field takes at most %1.").arg(limit.said());
}

QString refusedSentence(FieldLimit limit)
{
    return QStringLiteral("Not taken: this field takes at most %1.").arg(limit.said());
}

QString marksRefusedSentence()
{
    return QStringLiteral("Not taken: a letter here carries more than %1 combining marks.")
        .arg(TextBounds::maximumCombiningRun);
}

void boundField(QLineEdit* field, FieldLimit limit)
{
    const int room = int(limit.room());
    field->setMaxLength(room);
    field->setProperty(fieldLimitProperty, limit.amount);
    // Only a text cut to fit fills the field to its code-unit bound: characters of real text take far
    // fewer than 16 units each.
    QObject::connect(field, &QLineEdit::textChanged, field, [field, limit, room](const QString& text) {
        if (text.size() >= room)
            tellAtField(field, cutSentence(limit));
    });
}

void tellNotStored(QWidget* field, StoredText::Fault fault, FieldLimit limit)
{
    if (fault != StoredText::Fault::none)
        tellAtField(field, StoredText::refusal(fault, limit));
}

void tellAtField(QWidget* field, const QString& sentence)
{
    if (field->hasFocus())
        sayOutcomeInPlace(field, sentence);
    else
        sayOutcomeOnArrival(field, sentence);
}

} // namespace velmo
