#include "support/ui/going_away.h"

#include <QVariant>
#include <QWidget>

namespace velmo
{

namespace
{

// Kept on the object itself: it holds until the object's memory goes, through the deletion of its children.
constexpr char going[] = "velmoGoingAway";

} // namespace

void removeLater(QWidget* widget)
{
    widget->hide();
    widget->setProperty(going, true);
    widget->deleteLater();
}

bool goingAway(const QObject* object)
{
    for (const QObject* up = object; up != nullptr; up = up->parent())
        if (up->property(going).toBool())
            return true;
    return false;
}

} // namespace velmo
