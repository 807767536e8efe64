#pragma once

#include "logbook/contact/local_qso.h"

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
};

} // namespace velmo
