#include "digital/ui/focus_keeping.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

namespace velmo::FocusKeeping
{

namespace
{

const char* const itemKeyProperty = "focusItemKey";

// The item key of `control` or of its nearest ancestor below `scope` that carries one.
QString itemKeyOf(const QWidget* control, const QWidget* scope)
{
    for (const QWidget* w = control; w != nullptr && w != scope; w = w->parentWidget()) {
        const QVariant key = w->property(itemKeyProperty);
        if (key.isValid())
            return key.toString();
    }
    return {};
}

bool stopsTab(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) != 0;
}

} // namespace

QWidget* focusIn(QWidget* scope)
{
    QWidget* focused = QApplication::focusWidget();
    if (scope == nullptr || focused == nullptr)
        return nullptr;
    return focused == scope || scope->isAncestorOf(focused) ? focused : nullptr;
}

bool canHold(const QWidget* control)
{
    return control != nullptr && control->isEnabled() && control->isVisibleTo(control->window());
}

bool passTo(std::initializer_list<QWidget*> heirs)
{
    for (QWidget* heir : heirs) {
        if (canHold(heir)) {
            heir->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}

void setItemKey(QWidget* itemWidget, const QString& key)
{
    itemWidget->setProperty(itemKeyProperty, key);
}

bool handOver(QWidget* leaving, QWidget* newItems, std::initializer_list<QWidget*> fallbacks)
{
    QWidget* focused = focusIn(leaving);
    if (focused == nullptr)
        return false;
    const QString key = itemKeyOf(focused, leaving->parentWidget());
    if (newItems != nullptr && !key.isEmpty()) {
        for (QWidget* candidate : newItems->findChildren<QWidget*>()) {
            if (!leaving->isAncestorOf(candidate) && candidate->objectName() == focused->objectName() &&
                candidate->metaObject() == focused->metaObject() && itemKeyOf(candidate, newItems) == key &&
                canHold(candidate)) {
                candidate->setFocus(Qt::OtherFocusReason);
                return true;
            }
        }
    }
    return passTo(fallbacks);
}

void chainInPlace(QWidget* container)
{
    // The chain runs through every widget of the window, focusable or not, from the window round to it.
    QWidget* anchor = container->previousInFocusChain();
    while (!anchor->isWindow() && (container->isAncestorOf(anchor) || !stopsTab(anchor)))
        anchor = anchor->previousInFocusChain();
    if (anchor->isWindow())
        return;
    QWidget* previous = anchor;
    for (QWidget* control : container->findChildren<QWidget*>()) {
        if (control->isWindow() || control->window() != container->window() || !stopsTab(control))
            continue;
        QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

} // namespace velmo::FocusKeeping
