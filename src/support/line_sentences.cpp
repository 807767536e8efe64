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
    // A line left saying nothing adds nothing to what it said.
    if (!next.text.isEmpty())
        held_.append(next);
}

bool LineSentences::withdraw(const QString& text)
{
    return held_.removeIf([&](const Sentence& held) { return held.text == text; }) > 0;
}

void SentencesWhileTrue::tell(const Sentence& sentence, Holds holds)
{
    if (sentence.kind == SentenceKind::outcome)
        told_.clear();
    else
        told_.removeIf([](const Told& told) { return told.holds && !told.holds(); });
    told_.append({sentence, std::move(holds)});
}

const Sentence& SentencesWhileTrue::settle()
{
    bool fellBack = false;
    while (!told_.isEmpty() && told_.last().holds && !told_.last().holds()) {
        told_.removeLast();
        fellBack = true;
    }
    // Nothing told holds, or only an outcome heard as it came, before what went: the line says nothing. Said
    // again, that outcome would be taken for a new one (a preview pressed again and cancelled is no save).
    if (told_.isEmpty() || (fellBack && told_.last().sentence.kind == SentenceKind::outcome))
        told_ = {{Sentence(), {}}};
    return told_.last().sentence;
}

QString LineSentences::text() const
{
    QStringList texts;
    for (const Sentence& held : held_)
        texts.append(held.text);
    return texts.join(u' ');
}

} // namespace velmo
