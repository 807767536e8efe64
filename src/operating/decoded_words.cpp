/*
 * Splits decoded texts into upper-cased words and trims spaces and tabs from operator entries.
 * Both functions scan by index and cut with mid.
 */
#include "operating/decoded_words.h"

namespace velmo
{

QStringList decodedWords(const QString& text)
{
    // QChar::isSpace covers exactly the White_Space property (Zs, Zl, Zp, TAB to CR and NEL).
    QStringList words;
    const QString upper = text.toUpper();
    qsizetype start = -1;
    // Running up to size() treats the end as one more space, so a final word is still added. For
    // "cq  k1abc", start goes 0, then −1, then 4, giving CQ and K1ABC.
    for (qsizetype i = 0; i <= upper.size(); ++i) {
        const bool space = i == upper.size() || upper.at(i).isSpace();
        if (space && start >= 0) {
            words.append(upper.mid(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return words;
}

QString trimSpacesAndTabs(const QString& text)
{
    const auto trimmable = [](QChar c) {
        // Separator_Space excludes line and paragraph separators and CR or LF, so line breaks
        // survive the trim.
        return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
    };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && trimmable(text.at(begin)))
        ++begin;
    while (end > begin && trimmable(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace velmo
