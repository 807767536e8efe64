#pragma once

#include "logbook/contact/contact_fields.h"
#include "logbook/contact/local_qso.h"

#include <QString>
#include <optional>
#include <variant>

namespace velmo
{

// The one rule for what a contact may hold, read from the table of its fields (ContactFields): exactly what
// both ADIF exports give out and every reader takes in again. The add and edit forms, the ADI and ADX readers
// and the backup restore all judge by it.
namespace ContactFieldRules
{
// Why a value is refused.
enum class Fault {
    invalid,          // outside the field's character set or length (callsign, reports, imported modes)
    characters,       // a free text past its limit in user-perceived characters
    bounds,           // a free text past its size bounds (marks in a row, code units; see TextBounds)
    controlCharacter, // a control character other than a line break in a free text
    unwritable,       // a character no ADIF file can carry (U+FFFE, U+FFFF, half of a surrogate pair)
};

struct Problem {
    ContactField field = ContactField::notes;
    Fault fault = Fault::invalid;
    bool operator==(const Problem&) const = default;
};

// A free text against its limit in user-perceived characters and its size bounds, control characters
// refused. The cheap judgements come first, so a value of megabytes is refused before it is counted.
std::optional<Fault> freeTextFault(const QString& text, int maximumCharacters);
std::optional<Fault> notesFault(const QString& notes);
std::optional<Fault> radioModelFault(const QString& radioModel);

// The field as the edit form names it in a sentence: "callsign", "mode", "reports", "radio note", "notes".
QString editedName(ContactField field);

// The first field, in record order, that the contact may not hold: an ASCII field outside its characters or
// length is invalid; a free text is judged by freeTextFault.
std::optional<Problem> firstProblem(const LocalQSO& contact);

// The contact as every way in takes it, the backup restore as the forms and both readers: each text by
// ContactFields::normalised, a free text's control characters judged as it came (so a stored radio note is
// never changed unseen), then the rule above on what is taken. A contact this program stores is taken
// unchanged; a value only an earlier build or another program let in comes out as an import would store it.
std::variant<LocalQSO, Problem> taken(const LocalQSO& contact);

// What a logbook file written by an earlier build may hold: every field within its rule, free texts judged
// only by their limits in user-perceived characters. Such a file loads with its data kept; a contact it holds
// beyond the rule above is refused only when it is saved from the edit form still so, and can always be
// removed.
bool keptByEarlierBuilds(const LocalQSO& contact);
} // namespace ContactFieldRules

} // namespace velmo
