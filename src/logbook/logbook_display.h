#pragma once

#include "logbook/contact/local_qso.h"

#include <QString>

namespace velmo::LogbookDisplay
{
// "FT8", or the imported ADIF mode and submode ("MFSK/Q65") of a contact of mode Other: what the contact
// rows, the edit form and the previews show.
QString mode(const LocalQSO& contact);

// The caption under the search field while it holds a look-up from a decoded message or a spot.
QString lookupSentence(const QString& call);

// The contact as a screen reader names it, by its callsign and the time its row shows:
// "K1ABC at 2024-03-01 14:05 UTC". The controls acting on it say what they do to it.
QString spokenContact(const LocalQSO& contact);
QString spokenRow(const LocalQSO& contact);    // "Contact K1ABC at …"
QString spokenEdit(const LocalQSO& contact);   // "Edit contact K1ABC at …"
QString spokenRemove(const LocalQSO& contact); // "Remove contact K1ABC at …"
} // namespace velmo::LogbookDisplay
