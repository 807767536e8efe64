#include "support/ui/quiet_out_of_sight.h"

#include "support/ui/page.h"

#include <QAccessible>
#include <QWidget>

namespace velmo
{

namespace
{

bool outOfSightNow(QAccessibleEvent* event)
{
    const QAccessible::Event type = event->type();
    // The focus is where the keys act, wherever that is.
    if (type == QAccessible::Focus)
        return false;
    QObject* object = event->object();
    if (const auto* widget = qobject_cast<const QWidget*>(object);
        type == QAccessible::ObjectHide && widget != nullptr && !widget->isWindow())
        return !Page::inSight(widget->parentWidget());
    return !Page::inSight(object);
}

} // namespace

bool outOfSight(QAccessibleEvent* event)
{
    const bool out = outOfSightNow(event);
    // A page leaving keeps what it changed for its next show.
    Page::notePassed(event, !out);
    return out;
}

} // namespace velmo
