#pragma once

#include <QString>

namespace velmo
{

// Every failure of the contact rules and the logbook store; the message is the page's status sentence.
enum class LocalLogbookError {
    invalidCallsign,
    invalidFrequency,
    invalidReport,
    invalidNotes,
    invalidRadioModel,
    invalidDate,
    full,
    tooLarge,
    unreadable,
    invalidFile,
    unsupportedVersion,
    conflictingContact,
    // The file cannot be written (any failure not named below).
    writeFailed,
    notFound,
    // The free texts' size bounds and control characters, after the cases above.
    notesBeyondBounds,
    radioModelBeyondBounds,
    notesControlCharacter,
    radioModelControlCharacter,
    notesUnwritableCharacter,
    radioModelUnwritableCharacter,
    // The two causes of a refused write the operator can act on: another program holds the logbook's lock
    // past the wait, or the disk has no room left.
    logbookBusy,
    diskFull,
};

QString message(LocalLogbookError error);

} // namespace velmo
