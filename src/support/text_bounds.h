#pragma once

#include <QString>
#include <QStringView>

namespace velmo
{

// What one text value may cost, whatever its shape. A limit in user-perceived characters alone lets one
// letter carry any number of combining marks (one "character" of megabytes, which takes seconds to lay
// out), so every limit also caps the marks in a row and the value's UTF-16 code units.
namespace TextBounds
{

// Unicode's stream-safe text format: no more than 30 non-starters (combining marks) in a row.
inline constexpr qsizetype maximumCombiningRun = 30;
// Code units allowed per user-perceived character: room for the longest real characters (an emoji
// family with skin tones, a subdivision flag: 14-15 units), so real text at a limit is always taken.
inline constexpr qsizetype codeUnitsPerCharacter = 16;

constexpr qsizetype codeUnitBound(qsizetype characterLimit)
{
    return characterLimit * codeUnitsPerCharacter;
}

// Why a value breaks its bounds, in the order they are judged (the cheap ones first, so a hostile value
// is refused before it is counted in characters).
enum class Fault { none, codeUnits, combiningRun, characters };

// The longest run of non-starters (canonical combining class other than 0), in code points.
qsizetype longestCombiningRun(QStringView text);
// How many non-starters `text` holds in all.
qsizetype combiningMarks(QStringView text);
// The length of the longest stream-safe start of `text`: it ends before the first mark past a full run.
qsizetype streamSafeLength(QStringView text);
bool isStreamSafe(QStringView text);
// The value against a limit in user-perceived characters and its code-unit bound.
Fault fault(const QString& text, qsizetype characterLimit);

} // namespace TextBounds

} // namespace velmo
