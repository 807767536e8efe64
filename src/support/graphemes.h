#pragma once

#include <QString>

namespace velmo
{

// User-perceived characters (extended grapheme clusters): "é" written as e + combining accent and a
// flag emoji each count as one.
qsizetype graphemeCount(const QString& text);
// The first `count` user-perceived characters of `text`, never splitting one.
QString graphemePrefix(const QString& text, qsizetype count);

} // namespace velmo
