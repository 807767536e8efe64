/*
 * Works over the rows table: finding a row by its ADI name, normalising a value by the row's
 * trimmed and upperCased flags, judging a value by the row's character set and length, and
 * comparing two contacts field by field.
 */
#include "logbook/contact/contact_fields.h"

#include "logbook/contact/contact_text_rules.h"

namespace velmo
{

namespace
{
bool upperOrDigit(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool allowed(ContactFieldCheck check, char16_t c)
{
    switch (check) {
    case ContactFieldCheck::callsign:
        return upperOrDigit(c) || c == u'/';
    case ContactFieldCheck::report:
        return upperOrDigit(c) || c == u'+' || c == u'-';
    case ContactFieldCheck::printable:
        return c >= 0x20 && c <= 0x7e;
    case ContactFieldCheck::freeText:
        break;
    }
    // A free text passes every character here; its control and unwritable characters are judged in
    // ContactFieldRules.
    return true;
}

bool sameOptional(const QString* a, const QString* b)
{
    // Two absent values are equal; an absent value never equals a present one, not even an empty
    // one.
    if (!a || !b)
        return a == b;
    return *a == *b;
}
} // namespace

const ContactFieldRow* ContactFields::byADIName(QStringView name)
{
    // An exact, case-sensitive match against the upper-case adiName, so "call" finds no row.
    for (const ContactFieldRow& row : rows)
        if (name == row.adiName)
            return &row;
    return nullptr;
}

QString ContactFields::normalised(const ContactFieldRow& row, const QString& value)
{
    // Trimmed before upper casing.
    const QString trimmed = row.trimmed ? value.trimmed() : value;
    return row.upperCased ? trimmed.toUpper() : trimmed;
}

LocalQSO ContactFields::normalised(const LocalQSO& contact)
{
    LocalQSO taken = contact;
    for (const ContactFieldRow& row : rows)
        if (const QString* value = row.value(contact); value && (row.trimmed || row.upperCased))
            row.set(taken, normalised(row, *value));
    return taken;
}

bool ContactFields::withinRule(const ContactFieldRow& row, const QString& value)
{
    if (row.check == ContactFieldCheck::freeText)
        return ContactTextRules::withinCharacters(value, row.maximumCharacters);
    // Only ASCII passes, so the length in code units is the length in user-perceived characters.
    if (value.size() < row.minimumCharacters || value.size() > row.maximumCharacters)
        return false;
    for (const QChar c : value)
        if (!allowed(row.check, c.unicode()))
            return false;
    return true;
}

bool ContactFields::sameValues(const LocalQSO& a, const LocalQSO& b)
{
    // The non-text fields are compared first, before any row's text.
    if (a.id != b.id || a.startedAt != b.startedAt || a.frequencyHz != b.frequencyHz || a.mode != b.mode)
        return false;
    for (const ContactFieldRow& row : rows)
        if (!sameOptional(row.value(a), row.value(b)))
            return false;
    return true;
}

} // namespace velmo
