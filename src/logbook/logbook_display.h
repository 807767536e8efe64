#pragma once

#include "logbook/contact/local_qso.h"

#include <QString>

namespace velmo::LogbookDisplay
{
// "FT8", or the imported ADIF mode and submode ("MFSK/Q65") of a contact of mode Other: what the contact
// rows, the edit form and the previews show.
QString mode(const LocalQSO& contact);

// A stored value as the page shows it: whole when it is within what the field may hold and cheap to lay out,
// else cut at the first bound it breaks and marked "…". The bounds: `characterLimit` user-perceived
// characters, no run of more than 30 combining marks, and no more than a quarter of `characterLimit` (at
// least 30) code units carried by characters beyond their first code point once composed (marks, joiners,
// selectors, each laid out at far more cost than a letter). A value with marks is shown composed (NFC), which
// reads the same. A file kept by an earlier build may hold a note of one letter and millions of marks, which
// takes seconds to lay out; what is shown of it costs what an ordinary value does. Looks at no more of the
// value than its code-unit bound, so a long value costs no more to cut than a short one.
QString bounded(const QString& value, qsizetype characterLimit);
// Characters the list and the form show of a value with no limit of its own (a callsign, a report, a mode).
inline constexpr qsizetype shortValueCharacters = 40;

// What the list says while the logbook's first read is under way (and the export row, greyed for it, what it
// waits for).
inline const QString readingSentence = QStringLiteral("Reading the logbook…");
inline const QString exportWaitsForRead = QStringLiteral("Waiting for the logbook to be read.");

// The caption under the search field while it holds a look-up from a decoded message or a spot.
QString lookupSentence(const QString& call);

// The contact as a screen reader names it, by its callsign and the time its row shows:
// "K1ABC at 2024-03-01 14:05 UTC". The controls acting on it say what they do to it.
QString spokenContact(const LocalQSO& contact);
QString spokenRow(const LocalQSO& contact);    // "Contact K1ABC at …"
QString spokenEdit(const LocalQSO& contact);   // "Edit contact K1ABC at …"
QString spokenRemove(const LocalQSO& contact); // "Remove contact K1ABC at …"
} // namespace velmo::LogbookDisplay
