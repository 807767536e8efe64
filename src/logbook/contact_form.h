#pragma once

#include "logbook/contact/local_qso.h"

#include <optional>

namespace velmo
{

// One contact as typed: the add form and the edit form are each the store's input as it stands in the form.
// The add form's radio model is not used: a new contact takes the station's selected model.
struct ContactForm : LocalQSOInput {
    // A form starts on SSB.
    ContactForm() { mode = QSOMode::ssb; }

    // After a save or a cleared draft: the next contact keeps the frequency and the mode.
    void clearEntry()
    {
        callsign.clear();
        sentReport.clear();
        receivedReport.clear();
        notes.clear();
    }

    // The edit form: the contact's values as text to edit, and the contact itself in `filledFrom`.
    void fill(const LocalQSO& contact);

    // What the edit form was filled from. A save hands it to the store, which then changes only the fields
    // typed over, so what another window or process changed in the meantime stays.
    std::optional<LocalQSO> filledFrom;
};

} // namespace velmo
