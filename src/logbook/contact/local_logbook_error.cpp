/*
 * Turns each LocalLogbookError into the sentence the page shows as its status. Refused writes
 * share one opening sentence from notSaved and then add their cause. The other cases are single
 * fixed texts, and the limits they quote are written into the texts rather than read from the
 * rules.
 */
#include "logbook/contact/local_logbook_error.h"

namespace velmo
{

namespace
{
// What a refused write leaves; its cause follows.
QString notSaved()
{
    return QStringLiteral("The contact could not be saved. Existing data was not changed.");
}
} // namespace

// There is a case for every enumerator and no default, and each case returns, so only a value
// outside the enumeration reaches the empty string at the end.
QString message(LocalLogbookError error)
{
    switch (error) {
    case LocalLogbookError::invalidCallsign:
        // The range's dash is the one non-ASCII character in these texts; fromUtf8 decodes the
        // literal's bytes as UTF-8 to build it.
        return QString::fromUtf8("Enter a callsign of 3\u201320 letters, digits or / characters.");
    case LocalLogbookError::invalidFrequency:
        return QStringLiteral("Enter a positive MHz value with up to six decimal places. No band or "
                              "radio-range check is implied.");
    case LocalLogbookError::invalidReport:
        return QStringLiteral(
            "Signal reports must each be at most 8 characters and contain letters, digits, + "
            "or -.");
    case LocalLogbookError::invalidNotes:
        return QStringLiteral("Notes must be at most 1,000 characters.");
    case LocalLogbookError::invalidRadioModel:
        return QStringLiteral("The radio note must be at most 40 characters.");
    case LocalLogbookError::invalidDate:
        return QStringLiteral("Choose a valid contact date and time.");
    case LocalLogbookError::full:
        return QStringLiteral(
            "The local logbook has reached its 10,000-contact limit. No contact was added.");
    case LocalLogbookError::tooLarge:
        return QStringLiteral("The logbook file exceeds 10 MB. Existing data was not changed.");
    case LocalLogbookError::unreadable:
        return QStringLiteral("The local logbook could not be read. Existing data was not changed.");
    case LocalLogbookError::invalidFile:
        return QStringLiteral("The local logbook file is invalid. Existing data was not changed.");
    case LocalLogbookError::unsupportedVersion:
        return QStringLiteral("The local logbook has an unsupported format version. Existing data was not "
                              "changed.");
    case LocalLogbookError::conflictingContact:
        return QStringLiteral("A contact ID already exists with different details. Nothing was imported or "
                              "overwritten.");
    case LocalLogbookError::writeFailed:
        // The three write failures read as two sentences: notSaved's assurance that nothing
        // changed, then the cause. Each cause text begins with a space to separate the two.
        return notSaved() + QStringLiteral(" The local logbook file on this Mac cannot be written.");
    case LocalLogbookError::logbookBusy:
        return notSaved() +
               QStringLiteral(
                   " Another program is writing the local logbook; try again once it has finished.");
    case LocalLogbookError::diskFull:
        return notSaved() + QStringLiteral(" The disk is full.");
    case LocalLogbookError::notFound:
        return QStringLiteral("That contact was not found. Nothing was removed.");
    // Beside the character count, this text also names the limit on combining marks in a row and
    // on UTF-16 code units in all.
    case LocalLogbookError::notesBeyondBounds:
        return QStringLiteral(
            "Notes must be at most 1,000 characters, with at most 30 combining marks in a row "
            "and 16,000 UTF-16 code units in all.");
    case LocalLogbookError::radioModelBeyondBounds:
        return QStringLiteral(
            "The radio note must be at most 40 characters, with at most 30 combining marks in "
            "a row and 640 UTF-16 code units in all.");
    case LocalLogbookError::notesControlCharacter:
        return QStringLiteral(
            "Notes cannot hold a control character (such as a tab) other than a line break.");
    case LocalLogbookError::radioModelControlCharacter:
        return QStringLiteral(
            "The radio note cannot hold a control character (such as a tab) other than a line break.");
    case LocalLogbookError::notesUnwritableCharacter:
        return QStringLiteral(
            "Notes cannot hold a character that no ADIF file can carry (U+FFFE, U+FFFF or half of a "
            "surrogate pair).");
    case LocalLogbookError::radioModelUnwritableCharacter:
        return QStringLiteral(
            "The radio note cannot hold a character that no ADIF file can carry (U+FFFE, U+FFFF or half "
            "of a surrogate pair).");
    }
    // Reached only when error holds a value that is none of the enumerators, for instance one made
    // by a cast; the caller then gets an empty message.
    return {};
}

} // namespace velmo
