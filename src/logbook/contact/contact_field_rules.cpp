/*
 * Judges a contact's texts against the rows of ContactFields::rows. freeTextFault checks a free
 * text from the cheapest test to the costliest. faultOf picks, per row, between that and the row's
 * character and length rule. firstProblem, taken and keptByEarlierBuilds each walk the rows in
 * record order and skip a value the row reports absent. taken judges normalised values, except the
 * control characters of a trimmed free text, which are judged as given; keptByEarlierBuilds uses
 * withinRule alone, so a free text there meets only its character limit.
 */
#include "logbook/contact/contact_field_rules.h"

#include "logbook/contact/contact_fields.h"
#include "logbook/contact/contact_text_rules.h"
#include "support/text_bounds.h"

namespace velmo
{

std::optional<ContactFieldRules::Fault> ContactFieldRules::freeTextFault(const QString& text,
                                                                         int maximumCharacters)
{
    // The code unit size is tested first, so an oversized value is refused before any scan over
    // its characters.
    if (text.size() > TextBounds::codeUnitBound(maximumCharacters))
        return Fault::bounds;
    if (ContactTextRules::hasControlCharacter(text))
        return Fault::controlCharacter;
    if (ContactTextRules::hasUnwritableCharacter(text))
        return Fault::unwritable;
    // Only TextBounds::Fault::characters keeps its own fault; codeUnits and combiningRun both
    // break out to be reported as bounds below.
    switch (TextBounds::fault(text, maximumCharacters)) {
    case TextBounds::Fault::none:
        return std::nullopt;
    case TextBounds::Fault::characters:
        return Fault::characters;
    case TextBounds::Fault::codeUnits:
    case TextBounds::Fault::combiningRun:
        break;
    }
    // Reached from the codeUnits and combiningRun cases, and from any value the switch does not
    // name.
    return Fault::bounds;
}

std::optional<ContactFieldRules::Fault> ContactFieldRules::notesFault(const QString& notes)
{
    return freeTextFault(notes, ContactFields::row(ContactField::notes).maximumCharacters);
}

std::optional<ContactFieldRules::Fault> ContactFieldRules::radioModelFault(const QString& radioModel)
{
    return freeTextFault(radioModel, ContactFields::row(ContactField::radioModel).maximumCharacters);
}

QString ContactFieldRules::editedName(ContactField field)
{
    return ContactFields::row(field).editedName;
}

namespace
{
std::optional<ContactFieldRules::Fault> faultOf(const ContactFieldRow& row, const QString& value)
{
    if (row.check == ContactFieldCheck::freeText)
        return ContactFieldRules::freeTextFault(value, row.maximumCharacters);
    if (!ContactFields::withinRule(row, value))
        return ContactFieldRules::Fault::invalid;
    return std::nullopt;
}
} // namespace

std::optional<ContactFieldRules::Problem> ContactFieldRules::firstProblem(const LocalQSO& contact)
{
    // The first faulty row in table order decides, so a contact with a bad callsign and bad notes
    // reports the callsign.
    for (const ContactFieldRow& row : ContactFields::rows)
        if (const QString* value = row.value(contact))
            if (const auto fault = faultOf(row, *value))
                return Problem{row.field, *fault};
    return std::nullopt;
}

std::variant<LocalQSO, ContactFieldRules::Problem> ContactFieldRules::taken(const LocalQSO& contact)
{
    LocalQSO normalised = ContactFields::normalised(contact);
    for (const ContactFieldRow& row : ContactFields::rows) {
        const QString* given = row.value(contact);
        if (!given)
            continue;
        // The trim would drop a control character at an end that the forms refuse as typed.
        if (row.check == ContactFieldCheck::freeText && row.trimmed &&
            ContactTextRules::hasControlCharacter(*given))
            return Problem{row.field, Fault::controlCharacter};
        // The normalised value is judged: a callsign given as " ab1c " becomes "AB1C", four
        // allowed characters within 3 to 20, and passes.
        if (const auto fault = faultOf(row, *row.value(normalised)))
            return Problem{row.field, *fault};
    }
    // Reached only when every present row passed, so the caller receives the normalised copy
    // rather than the input.
    return normalised;
}

bool ContactFieldRules::keptByEarlierBuilds(const LocalQSO& contact)
{
    for (const ContactFieldRow& row : ContactFields::rows) {
        const QString* value = row.value(contact);
        // Absent optional values count as within the rule.
        if (value && !ContactFields::withinRule(row, *value))
            return false;
    }
    return true;
}

} // namespace velmo
