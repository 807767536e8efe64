#include "logbook/edited_notes.h"

#include <algorithm>
#include <vector>

namespace velmo
{

namespace
{
// For every position of `put`, the position of `stored` it stands for; empty when `put` is not `stored` as a
// notes field shows it.
std::vector<qsizetype> storedPositions(const QString& stored, const QString& put)
{
    std::vector<qsizetype> at;
    at.reserve(size_t(put.size()) + 1);
    qsizetype i = 0;
    for (const QChar c : put) {
        if (i >= stored.size())
            return {};
        at.push_back(i);
        const QChar was = stored[i];
        if (was == c)
            ++i;
        else if (c == u'\n' && was == QChar::ParagraphSeparator)
            ++i;
        else if (c == u'\n' && was == u'\r')
            i += i + 1 < stored.size() && stored[i + 1] == u'\n' ? 2 : 1;
        else
            return {};
    }
    if (i != stored.size())
        return {};
    at.push_back(i);
    return at;
}
} // namespace

QString notesAsEdited(const QString& stored, const QString& put, const QString& shown)
{
    if (shown == put)
        return stored;
    const std::vector<qsizetype> at = storedPositions(stored, put);
    if (at.empty())
        return shown;
    // The edit lies between the longest unchanged start and the longest unchanged end.
    const qsizetype most = std::min(put.size(), shown.size());
    qsizetype start = 0;
    while (start < most && put[start] == shown[start])
        ++start;
    qsizetype end = 0;
    while (end < most - start && put[put.size() - 1 - end] == shown[shown.size() - 1 - end])
        ++end;
    QString edited = stored.left(at[size_t(start)]);
    edited.append(QStringView(shown).mid(start, shown.size() - start - end));
    edited.append(QStringView(stored).mid(at[size_t(put.size() - end)]));
    return edited;
}

} // namespace velmo
