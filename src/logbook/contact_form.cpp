/*
 * Fills the edit form from a stored contact: the frequency becomes MHz text through FrequencyText,
 * and the whole contact is kept in filledFrom.
 */
#include "logbook/contact_form.h"

#include "radio/frequency_text.h"

namespace velmo
{

void ContactForm::fill(const LocalQSO& contact)
{
    startedAt = contact.startedAt;
    callsign = contact.callsign;
    frequencyMHz = FrequencyText::mhz(contact.frequencyHz);
    mode = contact.mode;
    sentReport = contact.sentReport;
    receivedReport = contact.receivedReport;
    radioModel = contact.radioModel;
    notes = contact.notes;
    filledFrom = contact;
}

} // namespace velmo
