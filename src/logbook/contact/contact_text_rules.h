#pragma once

#include "logbook/contact/contact_fields.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace velmo
{

// The text rules of a contact's fields. Lengths are user-perceived characters; the character tests look at
// every scalar, so anything outside the listed ASCII ranges fails them.
namespace ContactTextRules
{
inline constexpr int maximumNotesCharacters = ContactFields::row(ContactField::notes).maximumCharacters;
inline constexpr int maximumRadioModelCharacters =
    ContactFields::row(ContactField::radioModel).maximumCharacters;

// The rules of the call sign, a report and an imported mode, as their rows in ContactFields give them.
bool validCallsign(const QString& text);
bool validReport(const QString& text);
bool validOriginalMode(const QString& text);
bool withinCharacters(const QString& text, int maximum);
// A control character other than a line break (CR or LF): TAB and DEL included, and the C1 controls. No
// export carries one in both formats, so no reader takes one in.
bool isControlCharacter(char16_t c);
bool hasControlCharacter(QStringView text);
bool hasControlCharacter(QByteArrayView bytes);
// A character no ADIF file can carry: U+FFFE, U+FFFF or half of a surrogate pair (XML has no form for them,
// and ADI's UTF-8 none for half a pair).
bool hasUnwritableCharacter(QStringView text);
// Every line break of a note (CR LF, a lone CR or LF) written as `lineBreak`, in one pass.
QString withLineBreaks(QStringView notes, QStringView lineBreak);
// Every line break as one LF: the form the notes box gives.
QString withLineFeeds(const QString& notes);
// The same for a note given as ASCII bytes, made no further than its first `limit` + 1 characters: a note
// longer than `limit` is refused whatever the rest holds, so the rest is never looked at.
QString withLineFeedsWithin(QByteArrayView ascii, qsizetype limit);
} // namespace ContactTextRules

} // namespace velmo
