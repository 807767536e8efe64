#include "support/outcomes_while_away.h"

namespace velmo
{

QString OutcomesWhileAway::redrawn(quint64 outcomes, const Sentence& sentence, bool away, bool unread)
{
    const bool came = noted_ && (outcomes != seen_ || sentence.text != seenSentence_);
    if (!noted_)
        shown_.land(sentence, false);
    noted_ = true;
    seen_ = outcomes;
    seenSentence_ = sentence.text;
    if (away) {
        // The first to land while away starts afresh: what the line said before is out of sight.
        if (came) {
            shown_.land(sentence, keptAway_);
            keptAway_ = true;
        }
        return sentence.text;
    }
    // Shown now: those kept while away are still unheard.
    if (came)
        shown_.land(sentence, keptAway_ || unread);
    keptAway_ = false;
    return shown_.isEmpty() ? sentence.text : shown_.text();
}

} // namespace velmo
