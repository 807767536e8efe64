// The contact rules of the logbook store: the validity test every incoming contact passes, the looser test
// of what a file from an earlier build may hold, and the builder that turns form input into a normalised
// contact.
#include "logbook/contact/contact_field_rules.h"
#include "logbook/contact/contact_text_rules.h"
#include "logbook/file/local_logbook_store.h"
#include "radio/frequency_text.h"

namespace velmo
{

namespace
{
std::optional<LocalLogbookError> freeTextError(std::optional<ContactFieldRules::Fault> fault, bool notes)
{
    using Fault = ContactFieldRules::Fault;
    if (!fault)
        return std::nullopt;
    switch (*fault) {
    case Fault::controlCharacter:
        return notes ? LocalLogbookError::notesControlCharacter
                     : LocalLogbookError::radioModelControlCharacter;
    case Fault::unwritable:
        return notes ? LocalLogbookError::notesUnwritableCharacter
                     : LocalLogbookError::radioModelUnwritableCharacter;
    case Fault::bounds:
        return notes ? LocalLogbookError::notesBeyondBounds : LocalLogbookError::radioModelBeyondBounds;
    case Fault::characters:
    case Fault::invalid:
        break;
    }
    return notes ? LocalLogbookError::invalidNotes : LocalLogbookError::invalidRadioModel;
}
} // namespace

bool LocalLogbookStore::isValid(const LocalQSO& contact)
{
    return FrequencyText::withinBounds(contact.frequencyHz) && contact.startedAt.isValid() &&
           !ContactFieldRules::firstProblem(contact);
}

bool LocalLogbookStore::isKept(const LocalQSO& contact)
{
    return FrequencyText::withinBounds(contact.frequencyHz) && contact.startedAt.isValid() &&
           ContactFieldRules::keptByEarlierBuilds(contact);
}

std::variant<LocalQSO, LocalLogbookError>
LocalLogbookStore::makeContact(const QUuid& id, const LocalQSOInput& input,
                               const std::optional<LocalQSO>& previous, bool preserveOriginalADIFMode)
{
    using namespace ContactTextRules;
    if (!input.startedAt.isValid())
        return LocalLogbookError::invalidDate;
    const QString callsign = input.callsign.trimmed().toUpper();
    if (!validCallsign(callsign))
        return LocalLogbookError::invalidCallsign;
    const auto hertz = FrequencyText::hertz(input.frequencyMHz);
    if (!hertz)
        return LocalLogbookError::invalidFrequency;
    const QString sent = input.sentReport.trimmed().toUpper();
    const QString received = input.receivedReport.trimmed().toUpper();
    if (!validReport(sent) || !validReport(received))
        return LocalLogbookError::invalidReport;
    if (auto error = freeTextError(ContactFieldRules::notesFault(input.notes), true))
        return *error;
    // Judged as typed: a control character at an end, which the trim would drop, is refused, so the form
    // never saves other than what it shows.
    if (hasControlCharacter(input.radioModel))
        return LocalLogbookError::radioModelControlCharacter;
    const QString radioModel = input.radioModel.trimmed();
    if (auto error = freeTextError(ContactFieldRules::radioModelFault(radioModel), false))
        return *error;

    LocalQSO contact;
    contact.id = id;
    contact.startedAt = input.startedAt.toUTC();
    contact.callsign = callsign;
    contact.frequencyHz = *hertz;
    contact.mode = input.mode;
    contact.sentReport = sent;
    contact.receivedReport = received;
    contact.radioModel = radioModel;
    contact.notes = input.notes;
    // An imported mode that no QSOMode names survives an edit only while the contact stays "Other".
    if (preserveOriginalADIFMode && previous && previous->mode == QSOMode::other &&
        input.mode == QSOMode::other) {
        contact.originalADIFMode = previous->originalADIFMode;
        contact.originalADIFSubmode = previous->originalADIFSubmode;
    }
    return contact;
}

} // namespace velmo
