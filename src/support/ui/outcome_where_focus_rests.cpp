#include "support/ui/outcome_where_focus_rests.h"

#include "support/ui/focus_keeper.h"

#include <QApplication>

namespace velmo
{

bool OutcomeWhereFocusRests::tell(const Sentence& sentence, const std::function<bool(const QWidget*)>& waits)
{
    QWidget* resting = QApplication::focusWidget();
    if (resting == nullptr || !scope_ || !scope_->isAncestorOf(resting) || !canTakeFocus(resting) ||
        (waits && waits(resting)))
        return false;
    sayOutcomeInPassing(resting, sentence);
    return true;
}

void OutcomeWhereFocusRests::redrawn(const QString& text, bool unheard)
{
    status_.redrawn(statusLine_, text, unheard);
}

} // namespace velmo
