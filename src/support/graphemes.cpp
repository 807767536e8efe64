/*
 * Counts and cuts text by user-perceived characters, using Qt's grapheme boundary finder.
 */
#include "support/graphemes.h"

#include <QTextBoundaryFinder>

namespace velmo
{

qsizetype graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // Each boundary after the start closes one grapheme: "ab" yields boundaries 1 and 2, giving 2,
    // and empty text gives 0.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString graphemePrefix(const QString& text, qsizetype count)
{
    if (count <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    qsizetype end = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        // When the text has fewer than count graphemes, the whole text is returned.
        if (next == -1)
            return text;
        end = next;
        ++seen;
    }
    return text.left(end);
}

} // namespace velmo
