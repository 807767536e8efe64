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

// `text` as it is shown: without any directional isolate or its pop, the marks isolatedText puts in, which
// show as nothing. What the operator copies from a sentence is this.
QString withoutIsolates(QStringView text);

} // namespace velmo
