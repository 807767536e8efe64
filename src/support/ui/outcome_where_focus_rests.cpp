/*
 * Finds where an outcome goes when its own control will not say it. First choice is the focused
 * control of a file dialog whose parent sits in the scope's window. Next is the focused control
 * inside the scope. When tell answers false, the outcome is left to the status line, whose
 * redrawing StatusLineOutcomes handles.
 */
#include "support/ui/outcome_where_focus_rests.h"

#include "support/ui/focus_keeper.h"

#include <QApplication>
#include <QFileDialog>

namespace velmo
{

QWidget* focusInPanelOver(const QWidget* control)
{
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr || control == nullptr)
        return nullptr;
    const QWidget* panel = focused->window();
    const bool over = qobject_cast<const QFileDialog*>(panel) != nullptr &&
                      panel->parentWidget() != nullptr &&
                      panel->parentWidget()->window() == control->window();
    return over ? focused : nullptr;
}

bool OutcomeWhereFocusRests::tell(const Sentence& sentence, const std::function<bool(const QWidget*)>& waits)
{
    if (!scope_)
        return false;
    if (QWidget* inPanel = focusInPanelOver(scope_)) {
        sayOutcomeInPassing(inPanel, sentence);
        return true;
    }
    QWidget* resting = QApplication::focusWidget();
    // Any of these refusals leaves the outcome unheard by a control; an empty `waits` is not asked
    // at all.
    if (resting == nullptr || !scope_->isAncestorOf(resting) || !canTakeFocus(resting) ||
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
