// A page put away skips its redraws, so an outcome landing meanwhile would be drawn only at its next show,
// and of two the first never: the outcomes that land while it is away are kept, and the next show's status
// line tells every one of them, in the order they came.
#pragma once

#include <QString>
#include <QStringList>

namespace velmo
{

class OutcomesWhileAway
{
  public:
    // At each redraw, put away or shown: the newest outcome is number `outcomes`, its sentence `sentence` (a
    // new sentence is a new outcome too); the first redraw only notes them. Kept in the window's state, every
    // page drawing it shows the same.
    // Answers what the status line shows: while shown, the outcomes kept while the page was away (joined),
    // until a newer one comes, else `sentence`.
    QString redrawn(quint64 outcomes, const QString& sentence, bool away);

  private:
    bool noted_ = false;
    quint64 seen_ = 0;
    QString seenSentence_;
    QStringList kept_;
    QString shown_;    // the kept outcomes, shown since the page came back
    QString shownFor_; // the newest outcome's sentence when they were shown
};

} // namespace velmo
