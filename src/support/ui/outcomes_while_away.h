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
    // `outcomes`: the page's count of outcomes when it is built, none of them kept.
    explicit OutcomesWhileAway(quint64 outcomes = 0) : seen_(outcomes) {}
    // At each redraw, put away or shown: the newest outcome is number `outcomes`, its sentence `sentence`.
    // Answers what the status line shows: while shown, the outcomes kept while the page was away (joined),
    // until a newer one comes, else `sentence`.
    QString redrawn(quint64 outcomes, const QString& sentence, bool away);

  private:
    quint64 seen_ = 0;
    QStringList kept_;
    QString shown_;    // the kept outcomes, shown since the page came back
    QString shownFor_; // the newest outcome's sentence when they were shown
};

} // namespace velmo
