// Each text told once per turn, as a listener on the bus hears it.
// Qt's bridge on Linux sends a change of a name or a description without the text, and a listener asks for
// the text when it takes the event: two changes of one object's name before its question are both read as the
// last text, the second "unchanged". A turn is therefore the time between two questions of the bus (not a
// turn of the event loop: a delivery landing meanwhile is read with the rest). A control built with a name
// and a value (a picker named by its label, then filled; a button titled, then named) tells two. The bridge
// sends a combo box's new value as a change of its name. An outcome landing on a place that already told one
// this turn is joined to it there (outcome_on_arrival.h, outcomes_while_away.h), so the listener reads both.
// Nothing is told of a page out of sight (built ahead, or put away): a screen reader reads it when it shows.
#pragma once

#include <QAccessible>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

class QCoreApplication;

namespace velmo
{

class ToldOncePerTurn : public QObject
{
  public:
    // A listener that has not asked within this long of being told is not reading: the turn ends anyway.
    static constexpr qint64 longestUnaskedTurnMs = 1500;

    // `tell` passes an event on to assistive technology; `listening` says whether one may be heard at all
    // (no screen reader on the bus: nothing is, and no outcome waits for a listener's question).
    explicit ToldOncePerTurn(std::function<void(QAccessibleEvent*)> tell, QObject* parent = nullptr,
                             std::function<bool()> listening = {});
    ~ToldOncePerTurn() override;

    // The first change of an object's name (a combo box's value included) or description in a turn is
    // passed on; later ones in the same turn would be read as the same text, and are not. No event about a
    // control of a page out of sight is passed on, but the page's own hide and any focus move.
    void take(QAccessibleEvent* event);
    // A listener asked: what follows is read after its question, a new turn.
    void newTurn();
    // The turn what is told now is heard in, of the handler standing between the controls and the bus (the
    // newest); none while nothing is heard (no handler, or no screen reader): each change then stands alone.
    static std::optional<quint64> turnHeardNow();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    static bool outOfSight(QAccessibleEvent* event);
    // Ends a turn no listener asked about in time.
    void endStaleTurn();

    struct Told {
        QPointer<QObject> object;
        int child;
        bool description;
    };
    std::function<void(QAccessibleEvent*)> tell_;
    std::function<bool()> listening_;
    std::vector<Told> told_;
    quint64 turn_ = 1;
    QElapsedTimer turnTold_; // since the turn's first text was told
};

// Puts `ToldOncePerTurn` between the program's controls and the platform's accessibility bridge, for the
// life of `application`.
void tellOncePerTurn(QCoreApplication* application);

} // namespace velmo
