#include "logbook/contact/contact_field_rules.h"

#include "logbook/contact/contact_text_rules.h"
#include "support/text_bounds.h"

namespace velmo
{

std::optional<ContactFieldRules::Fault> ContactFieldRules::freeTextFault(const QString& text,
                                                                         int maximumCharacters)
{
    if (text.size() > TextBounds::codeUnitBound(maximumCharacters))
        return Fault::bounds;
    if (ContactTextRules::hasControlCharacter(text))
        return Fault::controlCharacter;
    if (ContactTextRules::hasUnwritableCharacter(text))
        return Fault::unwritable;
    switch (TextBounds::fault(text, maximumCharacters)) {
    case TextBounds::Fault::none:
        return std::nullopt;
    case TextBounds::Fault::characters:
        return Fault::characters;
    case TextBounds::Fault::codeUnits:
    case TextBounds::Fault::combiningRun:
        break;
    }
    return Fault::bounds;
}

std::optional<ContactFieldRules::Fault> ContactFieldRules::notesFault(const QString& notes)
{
    return freeTextFault(notes, ContactTextRules::maximumNotesCharacters);
}

std::optional<ContactFieldRules::Fault> ContactFieldRules::radioModelFault(const QString& radioModel)
{
    return freeTextFault(radioModel, ContactTextRules::maximumRadioModelCharacters);
}

QString ContactFieldRules::editedName(ContactField field)
{
    switch (field) {
    case ContactField::callsign:
        return QStringLiteral("callsign");
    case ContactField::mode:
    case ContactField::submode:
        return QStringLiteral("mode");
    case ContactField::sentReport:
    case ContactField::receivedReport:
        return QStringLiteral("reports");
    case ContactField::radioModel:
        return QStringLiteral("radio note");
    case ContactField::notes:
        break;
    }
    return QStringLiteral("notes");
}

std::optional<ContactFieldRules::Problem> ContactFieldRules::firstProblem(const LocalQSO& contact)
{
    using namespace ContactTextRules;
    if (!validCallsign(contact.callsign))
        return Problem{ContactField::callsign, Fault::invalid};
    if (contact.originalADIFMode && !validOriginalMode(*contact.originalADIFMode))
        return Problem{ContactField::mode, Fault::invalid};
    if (contact.originalADIFSubmode && !validOriginalMode(*contact.originalADIFSubmode))
        return Problem{ContactField::submode, Fault::invalid};
    if (!validReport(contact.sentReport))
        return Problem{ContactField::sentReport, Fault::invalid};
    if (!validReport(contact.receivedReport))
        return Problem{ContactField::receivedReport, Fault::invalid};
    if (const auto fault = radioModelFault(contact.radioModel))
        return Problem{ContactField::radioModel, *fault};
    if (const auto fault = notesFault(contact.notes))
        return Problem{ContactField::notes, *fault};
    return std::nullopt;
}

bool ContactFieldRules::keptByEarlierBuilds(const LocalQSO& contact)
{
    using namespace ContactTextRules;
    return validCallsign(contact.callsign) && validReport(contact.sentReport) &&
           validReport(contact.receivedReport) && withinCharacters(contact.notes, maximumNotesCharacters) &&
           withinCharacters(contact.radioModel, maximumRadioModelCharacters) &&
           (!contact.originalADIFMode || validOriginalMode(*contact.originalADIFMode)) &&
           (!contact.originalADIFSubmode || validOriginalMode(*contact.originalADIFSubmode));
}

} // namespace velmo
