#include "support/outcomes_while_away.h"

namespace velmo
{

QString OutcomesWhileAway::redrawn(quint64 outcomes, const QString& sentence, bool away, bool unread)
{
    const bool came = noted_ && (outcomes != seen_ || sentence != seenSentence_);
    noted_ = true;
    seen_ = outcomes;
    seenSentence_ = sentence;
    if (away) {
        if (came) {
            if (!keptAway_)
                shown_.clear();
            keptAway_ = true;
            shown_.append(sentence);
        }
        return sentence;
    }
    if (keptAway_) {
        // Shown now: an outcome landing before the listener reads them joins them.
        keptAway_ = false;
    } else if (came) {
        if (!unread)
            shown_.clear();
        shown_.append(sentence);
    }
    return shown_.isEmpty() ? sentence : shown_.join(u' ');
}

} // namespace velmo
