#include "support/ui/page.h"

#include "support/ui/focus_keeper.h"

namespace velmo
{

namespace
{

// The pages around `widget`, itself included, up to its window.
template <typename Test> bool anyPageAround(const QWidget* widget, Test test)
{
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (const auto* page = qobject_cast<const Page*>(widget); page != nullptr && test(page))
            return true;
        if (widget->isWindow())
            return false;
    }
    return false;
}

} // namespace

Page::Page(QWidget* parent) : QWidget(parent) {}

void Page::refresh()
{
    if (putAway())
        redrawAway();
    else
        redraw();
}

bool Page::putAway() const
{
    return anyPageAround(this, [](const Page* page) {
        return page->testAttribute(Qt::WA_WState_ExplicitShowHide) && page->isHidden();
    });
}

bool Page::inSight(const QObject* object)
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    if (widget == nullptr)
        return true;
    // Hidden and not yet shown alike: a page built ahead names its controls before the window hides it. A
    // control built apart and placed later (a card's content) is in a window of its own, never shown, until
    // then.
    return widget->window()->isVisible() &&
           !anyPageAround(widget, [](const Page* page) { return page->isHidden(); });
}

bool Page::focusNextPrevChild(bool next)
{
    // A redraw under way gives the focus on itself, once, when it knows where it lands.
    if (FocusHold::holds(this))
        return true;
    return QWidget::focusNextPrevChild(next);
}

} // namespace velmo
