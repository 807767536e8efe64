#include "support/ui/page.h"

#include "support/ui/focus_keeper.h"

#include <QHideEvent>
#include <QShowEvent>

namespace velmo
{

Page::Page(QWidget* parent) : QWidget(parent) {}

void Page::refresh()
{
    if (putAway())
        redrawAway();
    else
        redraw();
}

void Page::leave()
{
    leaving_ = true;
    disappeared();
    leaving_ = false;
}

bool Page::putAway() const
{
    return window()->isVisible() && !inSightOf(this, false);
}

bool Page::inSight(const QObject* object)
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget == nullptr || inSightOf(widget, true);
}

bool Page::inSightOf(const QWidget* widget, bool leavingIsAway)
{
    // A control built apart and placed later (a card's content) is in a window of its own, never shown,
    // until then; a page built ahead is hidden before it is placed.
    if (!widget->window()->isVisible())
        return false;
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (const auto* page = qobject_cast<const Page*>(widget);
            page != nullptr && (!page->inSight_ || (leavingIsAway && page->leaving_)))
            return false;
        if (widget->isWindow())
            return true;
    }
    return true;
}

void Page::showEvent(QShowEvent* event)
{
    // A window's minimising and restoring come as spontaneous hides and shows: the page stays where it was.
    if (!event->spontaneous())
        inSight_ = true;
    QWidget::showEvent(event);
}

void Page::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous())
        inSight_ = false;
    QWidget::hideEvent(event);
}

bool Page::focusNextPrevChild(bool next)
{
    // A redraw under way gives the focus on itself, once, when it knows where it lands.
    if (FocusHold::holds(this))
        return true;
    return QWidget::focusNextPrevChild(next);
}

} // namespace velmo
