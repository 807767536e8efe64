#pragma once
// What assistive technology is told, as a screen reader would hear it: no test platform has a screen reader
// listening, so Qt would drop the events; a binary that links accessible_events.cpp stands in for Qt's
// function, notes each event of a shown widget while an `AccessibleEvents` lives, and passes it on.
// (tests/app/ui has a function of its own: one binary may hold only one.)

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <vector>

namespace velmo::test
{

struct ToldEvent {
    QPointer<QObject> object;
    QAccessible::Event type;
    QString text; // the name (a combo box's value on Linux) or, for a description change, the description
    // For a focus arrival: the control's rectangle, as the interface reports it, lay inside each of its
    // ancestors' (its card, the views of the scroll areas, its window) when it was told.
    bool inView = true;
};

class AccessibleEvents
{
  public:
    AccessibleEvents();
    ~AccessibleEvents();
    AccessibleEvents(const AccessibleEvents&) = delete;
    AccessibleEvents& operator=(const AccessibleEvents&) = delete;

    const std::vector<ToldEvent>& told() const { return told_; }
    // The texts told of `object` by events of `type`, in order.
    QStringList of(const QObject* object, QAccessible::Event type) const;
    // The texts told of `object` as a screen reader on Linux hears a change of what it says: name changes,
    // and a combo box's value changes, which Qt's bridge sends as name changes.
    QStringList namesOf(const QObject* object) const;
    // The objects told to have taken the focus, in order.
    std::vector<QPointer<QObject>> focusArrivals() const;
    void clear() { told_.clear(); }

  private:
    std::vector<ToldEvent> told_;
};

} // namespace velmo::test
