#include "support/line_sentences.h"

#include <QStringList>

namespace velmo
{

void LineSentences::land(const Sentence& next, bool unheard)
{
    if (!unheard)
        held_.clear();
    held_.removeIf(
        [&](const Sentence& held) { return held.kind != SentenceKind::outcome || held.text == next.text; });
    held_.append(next);
}

bool LineSentences::withdraw(const QString& text)
{
    return held_.removeIf([&](const Sentence& held) { return held.text == text; }) > 0;
}

QString LineSentences::text() const
{
    QStringList texts;
    for (const Sentence& held : held_)
        texts.append(held.text);
    return texts.join(u' ');
}

} // namespace velmo
