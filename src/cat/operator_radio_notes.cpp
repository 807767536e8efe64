/*
 * Reduces the three operator notes to single lines, each through singleLine.
 */
#include "cat/operator_radio_notes.h"

#include "support/graphemes.h"

#include <QStringList>

namespace velmo
{

OperatorRadioNotes OperatorRadioNotes::normalized() const
{
    return {singleLine(printedModel), singleLine(firmwareShown), singleLine(cableDescription)};
}

QString OperatorRadioNotes::singleLine(const QString& text)
{
    QStringList words;
    qsizetype start = -1;
    // The loop runs one past the end so the last word is kept. Any white space splits words, so "
    // Model A\n rev 2 " becomes "Model A rev 2".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || text[i].isSpace();
        if (!space && start < 0)
            start = i;
        if (space && start >= 0) {
            words.append(text.mid(start, i - start));
            start = -1;
        }
    }
    return graphemePrefix(words.join(u' '), 120);
}

} // namespace velmo
