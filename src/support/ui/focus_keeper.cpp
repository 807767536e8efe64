#include "support/ui/focus_keeper.h"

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
    if (target != candidates.end() && (*target)->window()->focusWidget() != *target)
        (*target)->setFocus(Qt::OtherFocusReason);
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
