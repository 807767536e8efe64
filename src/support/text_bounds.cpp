#include "support/text_bounds.h"

#include "support/graphemes.h"

#include <QChar>

namespace velmo::TextBounds
{

qsizetype longestCombiningRun(QStringView text)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t codePoint = text[i].unicode();
        if (QChar::isHighSurrogate(codePoint) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (QChar::combiningClass(codePoint) != 0) {
            ++run;
            if (run > longest)
                longest = run;
        } else {
            run = 0;
        }
    }
    return longest;
}

bool isStreamSafe(QStringView text)
{
    return longestCombiningRun(text) <= maximumCombiningRun;
}

Fault fault(const QString& text, qsizetype characterLimit)
{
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
