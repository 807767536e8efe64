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
    writeFailed,
    notFound,
    // The free texts' size bounds and control characters, after the cases above.
    notesBeyondBounds,
    radioModelBeyondBounds,
    notesControlCharacter,
    radioModelControlCharacter,
    notesUnwritableCharacter,
    radioModelUnwritableCharacter,
};

QString message(LocalLogbookError error);

} // namespace velmo
