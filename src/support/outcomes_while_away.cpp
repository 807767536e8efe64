#include "support/outcomes_while_away.h"

namespace velmo
{

QString OutcomesWhileAway::redrawn(quint64 outcomes, const QString& sentence, bool away)
{
    const bool came = noted_ && (outcomes != seen_ || sentence != seenSentence_);
    noted_ = true;
    seen_ = outcomes;
    seenSentence_ = sentence;
    if (away) {
        if (came) {
            shown_.clear();
            kept_.append(sentence);
        }
        return sentence;
    }
    if (!kept_.isEmpty()) {
        // One outcome alone is the line's own sentence; the last of several is the newest, shown last.
        if (kept_.size() > 1) {
            shown_ = kept_.join(u' ');
            shownFor_ = sentence;
        }
        kept_.clear();
    } else if (came || sentence != shownFor_) {
        shown_.clear();
    }
    return shown_.isEmpty() ? sentence : shown_;
}

} // namespace velmo
