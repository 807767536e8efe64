#include "support/ui/page.h"

#include "support/ui/focus_keeper.h"

#include <QHideEvent>
#include <QShowEvent>

#include <algorithm>
#include <utility>

namespace velmo
{

namespace
{

// Pages holding changes kept from their leave: while there are none, a change told costs no look-up.
int pagesKeeping = 0;

} // namespace

Page::Page(QWidget* parent) : QWidget(parent) {}

Page::~Page()
{
    if (!kept_.empty())
        --pagesKeeping;
}

void Page::refresh()
{
    if (putAway()) {
        redrawAway();
        return;
    }
    redraw();
    if (!kept_.empty() && !leaving_ && inSight(this))
        tellKept();
}

namespace
{

Page* pageOf(const QObject* object)
{
    for (const QObject* up = object; up != nullptr; up = up->parent())
        if (auto* page = qobject_cast<Page*>(const_cast<QObject*>(up)))
            return page;
    return nullptr;
}

} // namespace

void Page::notePassed(const QAccessibleEvent* event, bool heard)
{
    const QAccessible::Event type = event->type();
    if (type != QAccessible::NameChanged && type != QAccessible::DescriptionChanged)
        return;
    if (heard) {
        noteHeard(event->object(), type);
        return;
    }
    Page* page = pageOf(event->object());
    const auto same = [&](const Kept& kept) { return kept.object == event->object() && kept.type == type; };
    if (page == nullptr || !page->leaving_ || std::any_of(page->kept_.begin(), page->kept_.end(), same))
        return;
    if (page->kept_.empty())
        ++pagesKeeping;
    page->kept_.push_back({event->object(), type});
}

void Page::noteRead(const QObject* object, bool description)
{
    noteHeard(object, description ? QAccessible::DescriptionChanged : QAccessible::NameChanged);
}

void Page::noteHeard(const QObject* object, QAccessible::Event type)
{
    if (pagesKeeping == 0)
        return;
    Page* page = pageOf(object);
    if (page == nullptr)
        return;
    const auto same = [&](const Kept& kept) { return kept.object == object && kept.type == type; };
    if (std::erase_if(page->kept_, same) > 0 && page->kept_.empty())
        --pagesKeeping;
}

void Page::tellKept()
{
    const std::vector<Kept> kept = std::exchange(kept_, {});
    --pagesKeeping;
    for (const Kept& each : kept) {
        const auto* widget = qobject_cast<const QWidget*>(each.object.data());
        // A control hidden now says nothing; one gone, nothing either.
        if (widget == nullptr || !widget->isVisible())
            continue;
        QAccessibleEvent told(each.object, each.type);
        QAccessible::updateAccessibility(&told);
    }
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
