/*
 * Measures runs of combining marks and judges a text value against its bounds. Every count walks
 * code points through eachCodePoint, which joins a surrogate pair into one code point and marks
 * each code point whose combining class is not 0. fault judges the cheap code-unit bound first,
 * then the run of marks, and only then counts user-perceived characters.
 */
#include "support/text_bounds.h"

#include "support/graphemes.h"

#include <QChar>
#include <algorithm>

namespace velmo::TextBounds
{

namespace
{
// Calls `visit(at, isMark)` for each code point of `text` in order, `at` its first code unit, until it
// answers false.
template <typename Visit> void eachCodePoint(QStringView text, Visit visit)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype at = i;
        char32_t codePoint = text[i].unicode();
        // A lone surrogate, with no low half after it, is taken as a code point of its own.
        if (QChar::isHighSurrogate(codePoint) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (!visit(at, QChar::combiningClass(codePoint) != 0))
            return;
    }
}
} // namespace

qsizetype longestCombiningRun(QStringView text)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    eachCodePoint(text, [&](qsizetype, bool isMark) {
        run = isMark ? run + 1 : 0;
        longest = std::max(longest, run);
        return true;
    });
    return longest;
}

qsizetype combiningMarks(QStringView text)
{
    qsizetype marks = 0;
    eachCodePoint(text, [&](qsizetype, bool isMark) {
        marks += isMark ? 1 : 0;
        return true;
    });
    return marks;
}

qsizetype streamSafeLength(QStringView text)
{
    qsizetype length = text.size();
    qsizetype run = 0;
    eachCodePoint(text, [&](qsizetype at, bool isMark) {
        run = isMark ? run + 1 : 0;
        if (run <= maximumCombiningRun)
            return true;
        // The text is cut where the run overflows: for "a" and 31 BMP marks, the run reaches 31 at
        // unit 31, so the length is 31 (the letter and 30 marks).
        length = at;
        return false;
    });
    return length;
}

bool isStreamSafe(QStringView text)
{
    return longestCombiningRun(text) <= maximumCombiningRun;
}

Fault fault(const QString& text, qsizetype characterLimit)
{
    // For a limit of 10, a value of more than 160 code units is refused before any mark or
    // grapheme is counted.
    if (text.size() > codeUnitBound(characterLimit))
        return Fault::codeUnits;
    if (!isStreamSafe(text))
        return Fault::combiningRun;
    // A value within the limit in code units is within it in characters too.
    if (text.size() > characterLimit && graphemeCount(text) > characterLimit)
        return Fault::characters;
    return Fault::none;
}

} // namespace velmo::TextBounds
