// The contact rules of the logbook store: the validity test every stored contact passes and the builder
// that turns form input into a normalised contact.
#include "logbook/contact/contact_text_rules.h"
#include "logbook/file/local_logbook_store.h"
#include "radio/frequency_text.h"

namespace velmo
{

bool LocalLogbookStore::isValid(const LocalQSO& contact)
{
    using namespace ContactTextRules;
    return validCallsign(contact.callsign) && FrequencyText::withinBounds(contact.frequencyHz) &&
           validReport(contact.sentReport) && validReport(contact.receivedReport) &&
           withinCharacters(contact.notes, maximumNotesCharacters) &&
           withinCharacters(contact.radioModel, maximumRadioModelCharacters) && contact.startedAt.isValid() &&
           (!contact.originalADIFMode || validOriginalMode(*contact.originalADIFMode)) &&
           (!contact.originalADIFSubmode || validOriginalMode(*contact.originalADIFSubmode));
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
    if (!withinCharacters(input.notes, maximumNotesCharacters))
        return LocalLogbookError::invalidNotes;
    const QString radioModel = input.radioModel.trimmed();
    if (!withinCharacters(radioModel, maximumRadioModelCharacters))
        return LocalLogbookError::invalidRadioModel;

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
