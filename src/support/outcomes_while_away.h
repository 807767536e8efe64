// What a page's status line shows of the outcomes landing on it, so that none is lost before it is heard. A
// page put away skips its redraws, so an outcome landing meanwhile would be drawn only at its next show, and
// of two the first never: the outcomes that land while it is away are kept, and the next show's status line
// tells every one of them, in the order they came. Shown, two outcomes landing in one turn of the listener
// (before a screen reader asks for the line's text, support/ui/told_once_per_turn.h) would be read as the
// second twice: the line holds both, in order, until an outcome of a later turn replaces them.
#pragma once

#include <QString>
#include <QStringList>

namespace velmo
{

class OutcomesWhileAway
{
  public:
    // At each redraw, put away or shown: the newest outcome is number `outcomes`, its sentence `sentence` (a
    // new sentence is a new outcome too); the first redraw only notes them. `unread`: what the line shows was
    // told and a listener has not read it yet (`ToldOncePerTurn::unread`; never while nobody listens). Kept
    // in the window's state, every page drawing it shows the same.
    // Answers what the status line shows: the outcomes kept while the page was away, or those landing while
    // the line was unread, joined in order; else `sentence`.
    QString redrawn(quint64 outcomes, const QString& sentence, bool away, bool unread = false);

  private:
    bool noted_ = false;
    quint64 seen_ = 0;
    QString seenSentence_;
    QStringList shown_;     // the outcomes the line holds, oldest first
    bool keptAway_ = false; // they came while the page was away, not yet shown
};

} // namespace velmo
