// Where a redraw moves the keyboard focus off the control the operator pressed (an edit saved, a form
// opened), the control it lands on says what happened: a screen reader speaks a control's name and
// description when the focus arrives, and the status line holding the outcome may be out of view.
// A listener reads a description when it gets to its change (told_once_per_turn.h): an outcome said on a
// control whose last outcome is still unread keeps that one before it while it is still true and says
// something else (support/line_sentences.h), so both are read, in order; a progress sentence, or the same
// sentence again, is replaced.
#pragma once

#include "support/line_sentences.h"

#include <QString>

class QWidget;

namespace velmo
{

// `control` is described as `outcome` until the focus leaves it; then, once the focus has arrived elsewhere,
// its own description comes back. Call it before the focus moves there, so the description is current when
// the focus arrives.
void sayOutcomeOnArrival(QWidget* control, const Sentence& outcome);

// The focused `control`, which the action pressed on keeps the focus, says `outcome` where it stands: told
// once, and told again when it is the same outcome as last time (a new answer all the same).
void sayOutcomeInPlace(QWidget* control, const Sentence& outcome);

// The focused `control` says `outcome`, an outcome of another control's action: told once (again when it is
// the same as last time), and then its own description comes back, so the outcome is not left as what this
// control says.
void sayOutcomeInPassing(QWidget* control, const Sentence& outcome);

// A new action on `control` makes its last outcome stale, and nothing is told yet: the action's own outcome
// replaces it in one change (or, the same sentence, in one event). Should the focus leave and come back
// first (a panel it opens and that is cancelled), the control says its own description again before the
// focus arrives.
void markOutcomeStale(QWidget* control);

// `line` (a status line, spoken by its text) says its text again: a new outcome in the words of the last one,
// which setting the same text would not tell.
void tellAnew(QWidget* line);

// A page's status line across its redraws: an outcome heard on no control is the line's, told anew when the
// line already showed its words at the last redraw (its new text tells itself).
class StatusLineOutcomes
{
  public:
    // At each redraw, once `line` shows `text`: `unheard`, an outcome came that no control said.
    void redrawn(QWidget* line, const QString& text, bool unheard);

  private:
    QString shown_;
};

// `control` no longer says `outcome` when it still does (a refusal a field said is untrue once a later value
// is taken; a press's "… is still under way." once that press has ended): it goes from the control's
// description, and when it was the last there, the control's own description comes back at once.
void withdrawOutcome(QWidget* control, const QString& outcome);

// `control`'s own description becomes `description`, told in one change: an outcome standing in gives way
// to it at once, and it is what the control says once the focus leaves.
void setOwnDescription(QWidget* control, const QString& description);

// `control`'s own description, as a redraw keeps it: an outcome standing in stays until it goes, and then
// `description` is what the control says.
void keepOwnDescription(QWidget* control, const QString& description);

} // namespace velmo
