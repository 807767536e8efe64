// What a page's status line shows of the outcomes landing on it, so that every true one is heard once. A
// page put away skips its redraws, so an outcome landing meanwhile would be drawn only at its next show, and
// of two the first never: the outcomes that land while it is away are kept, and the next show's status line
// tells those still true, in the order they came. Shown, an outcome landing while the line is unread (before
// a screen reader asks for its text, support/ui/told_once_per_turn.h) keeps the one before it if that one is
// still true and says something else. What is kept, and what goes, is LineSentences' rule
// (support/line_sentences.h): a progress sentence goes once another follows it, a repeat is said once.
#pragma once

#include "support/line_sentences.h"

#include <QString>

namespace velmo
{

class OutcomesWhileAway
{
  public:
    // At each redraw, put away or shown: the newest outcome is number `outcomes`, its sentence `sentence` (a
    // new text is a new outcome too, as a sentence given back once the work it stood over ended); the first
    // redraw only notes them. `unread`: what the line shows was told and a listener has not read it yet
    // (`ToldOncePerTurn::unread`; never while nobody listens). Kept in the window's state, every page
    // drawing it shows the same.
    // Answers what the status line shows: `sentence`, after the outcomes still true that were kept while the
    // page was away or landed while the line was unread.
    QString redrawn(quint64 outcomes, const Sentence& sentence, bool away, bool unread = false);

  private:
    bool noted_ = false;
    quint64 seen_ = 0;
    QString seenSentence_;
    LineSentences shown_;
    bool keptAway_ = false; // they came while the page was away, not yet shown
};

} // namespace velmo
