// Each text told once per turn of the event loop, as a listener on the bus hears it.
// Qt's bridge on Linux sends a change of a name or a description without the text, and a listener asks for
// the text when it takes the event, which the program answers only once it is back in its event loop: two
// changes of one object's name in one turn are both read as the last text, the second "unchanged". A control
// built with a name and a value (a picker named by its label, then filled; a button titled, then named) tells
// two. The bridge sends a combo box's new value as a change of its name.
#pragma once

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QCoreApplication;

namespace velmo
{

class ToldOncePerTurn : public QObject
{
  public:
    // `tell` passes an event on to assistive technology.
    explicit ToldOncePerTurn(std::function<void(QAccessibleEvent*)> tell, QObject* parent = nullptr);

    // The first change of an object's name (a combo box's value included) or description in a turn is
    // passed on; later ones in the same turn would be read as the same text, and are not.
    void take(QAccessibleEvent* event);
    // What follows may be read after a listener's question: a new turn.
    void newTurn() { told_.clear(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Told {
        QPointer<QObject> object;
        int child;
        bool description;
    };
    std::function<void(QAccessibleEvent*)> tell_;
    std::vector<Told> told_;
};

// Puts `ToldOncePerTurn` between the program's controls and the platform's accessibility bridge, for the
// life of `application`.
void tellOncePerTurn(QCoreApplication* application);

} // namespace velmo
