#include "support/outcomes_while_away.h"

namespace velmo
{

QString OutcomesWhileAway::redrawn(quint64 outcomes, const QString& sentence, bool away,
                                   std::optional<quint64> turn)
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
        // Shown now, in this turn: an outcome landing before the listener asks joins them.
        keptAway_ = false;
        turnOf_ = turn;
    } else if (came) {
        if (!turn || turn != turnOf_)
            shown_.clear();
        shown_.append(sentence);
        turnOf_ = turn;
    }
    return shown_.isEmpty() ? sentence : shown_.join(u' ');
}

} // namespace velmo
