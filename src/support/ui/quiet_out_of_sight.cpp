#include "support/ui/quiet_out_of_sight.h"

#include "support/ui/page.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QWidget>

namespace velmo
{

namespace
{

QAccessible::UpdateHandler handlerInside = nullptr;

void passInSight(QAccessibleEvent* event)
{
    if (outOfSight(event))
        return;
    // Passed on as it would be without this handler: the handler stands aside while the event goes through.
    QAccessible::installUpdateHandler(handlerInside);
    QAccessible::updateAccessibility(event);
    handlerInside = QAccessible::installUpdateHandler(&passInSight);
}

} // namespace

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

void keepQuietOutOfSight(QCoreApplication* application)
{
    handlerInside = QAccessible::installUpdateHandler(&passInSight);
    QObject::connect(application, &QObject::destroyed,
                     [] { QAccessible::installUpdateHandler(handlerInside); });
}

} // namespace velmo
