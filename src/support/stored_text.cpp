/*
 * Judges a text a field stores as it is typed and words the field's refusal of it. fault returns
 * the first rule the text breaks, and refusal turns that fault into the sentence the field shows.
 */
#include "support/stored_text.h"

#include "support/text_bounds.h"
#include "support/text_characters.h"

namespace velmo::StoredText
{

Fault fault(QStringView text, FieldLimit limit)
{
    // A letter under thousands of marks is one character: it is told for its marks, not its size.
    if (!TextBounds::isStreamSafe(text))
        return Fault::combiningRun;
    // The size is judged only once no letter carries more than 30 marks in a row, so a letter
    // under thousands of marks is never measured.
    if (limit.exceeds(text.toString()))
        return Fault::size;
    if (!TextCharacters::isOneLine(text))
        return Fault::controlCharacter;
    if (TextCharacters::hasUnwritableCharacter(text))
        return Fault::unwritableCharacter;
    return Fault::none;
}

QString refusal(Fault fault, FieldLimit limit)
{
    switch (fault) {
    case Fault::none:
        break;
    case Fault::size:
        return QStringLiteral("Not saved: this field keeps at most %1.").arg(limit.said());
    case Fault::combiningRun:
        return QStringLiteral("Not saved: a letter here carries more than %1 combining marks.")
            .arg(TextBounds::maximumCombiningRun);
    case Fault::controlCharacter:
        return QStringLiteral("Not saved: the text holds a line break, a tab or another control character.");
    case Fault::unwritableCharacter:
        return QStringLiteral("Not saved: the text holds a character no file can carry.");
    }
    // Reached for Fault::none, which gives an empty refusal.
    return {};
}

} // namespace velmo::StoredText
