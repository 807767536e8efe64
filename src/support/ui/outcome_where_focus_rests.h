// Where an outcome is told when its own control does not say it (that control lost the focus, or the outcome
// answers no press): the one rule of every page.
#pragma once

#include "support/ui/outcome_on_arrival.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace velmo
{

// The control holding the focus in a file panel asking over `control`'s window: where the operator is while
// it asks (a press of the control behind it comes by the accessibility action). None when no panel has it.
QWidget* focusInPanelOver(const QWidget* control);

// An outcome whose control lost the focus is said where the focus rests in `scope`, or in a file panel
// asking over its window, unless the control there waits for an outcome of its own; else the status line has
// it, told anew when it already held the same words. Said on a control that is not its own, the outcome is
// that control's description while the focus rests there (a screen reader reads it when it takes the change,
// maybe later), and its own comes back as the focus leaves.
class OutcomeWhereFocusRests
{
  public:
    void setScope(QWidget* scope, QWidget* statusLine)
    {
        scope_ = scope;
        statusLine_ = statusLine;
    }
    // Says `sentence` on the control of the scope holding the focus, unless `waits` says it waits for its own
    // outcome; answers whether a control said it.
    bool tell(const Sentence& sentence, const std::function<bool(const QWidget*)>& waits);
    // At each redraw, once the status line shows its text, `text`: `unheard`, an outcome came that no control
    // said.
    void redrawn(const QString& text, bool unheard);

  private:
    QPointer<QWidget> scope_;
    QPointer<QWidget> statusLine_;
    StatusLineOutcomes status_;
};

} // namespace velmo
