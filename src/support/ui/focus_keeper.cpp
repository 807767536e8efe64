#include "support/ui/focus_keeper.h"

#include <QScrollArea>

#include <algorithm>

namespace velmo
{

FocusKeeper::FocusKeeper(QWidget* scope)
{
    QWidget* focused = scope->window()->focusWidget();
    if (focused != nullptr && scope->isAncestorOf(focused))
        noted_ = focused;
}

bool FocusKeeper::canTake(const QWidget* widget)
{
    return widget != nullptr && widget->isVisible() && widget->isEnabled();
}

void FocusKeeper::settle(const QList<QWidget*>& candidates) const
{
    if (noted_.isNull())
        return;
    const auto target = std::find_if(candidates.begin(), candidates.end(), canTake);
    if (target == candidates.end() || (*target)->window()->focusWidget() == *target)
        return;
    // An operator on the keyboard keeps seeing where the focus is: the style draws the focus frame only
    // after a keyboard move.
    const bool byKeys = (*target)->window()->testAttribute(Qt::WA_KeyboardFocusChange);
    (*target)->setFocus(byKeys ? Qt::TabFocusReason : Qt::OtherFocusReason);
    bringIntoView(*target);
}

void FocusKeeper::bringIntoView(QWidget* widget)
{
    for (QWidget* parent = widget->parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(parent);
        if (area == nullptr)
            continue;
        // Qt's own move, before this one, may have scrolled the page far away; a widget still partly in
        // view (the list) stays where the operator sees it.
        const QRect shown(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
        if (!area->viewport()->rect().intersects(shown))
            area->ensureWidgetVisible(widget);
        return;
    }
}

void chainTabOrder(const QList<QWidget*>& widgets)
{
    for (qsizetype i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

void orderSiblings(const QList<QWidget*>& siblings)
{
    // raise() moves a widget to the end of its parent's children.
    for (QWidget* sibling : siblings)
        sibling->raise();
}

} // namespace velmo
