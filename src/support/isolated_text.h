#pragma once

#include <QString>
#include <QStringView>

namespace velmo
{

// A text of the operator's or a file's (a name, a callsign, a file name) as it stands inside one of the
// program's sentences: set apart as a directional isolate, so that its own direction (an unclosed
// right-to-left override, a stray isolate mark) cannot run over the words around it. A sentence puts every
// such text through this, and only the sentence: stored values stay as they are.
QString isolatedText(QStringView text);

} // namespace velmo
