#include "digital/ui/focus_keeping.h"

#include <QApplication>
#include <QLayout>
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

void collect(QWidget* widget, QList<QWidget*>& out);

// The widgets of a layout in the order it places them, nested layouts and the widgets inside included.
void collect(QLayout* layout, QList<QWidget*>& out)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* widget = item->widget())
            collect(widget, out);
        else if (QLayout* inner = item->layout())
            collect(inner, out);
    }
}

// `widget` and what it holds, in the order on screen: by its layout, or, without one (a scroll area and
// its viewport), by its children.
void collect(QWidget* widget, QList<QWidget*>& out)
{
    out << widget;
    if (QLayout* layout = widget->layout()) {
        collect(layout, out);
        return;
    }
    for (QObject* child : widget->children()) {
        auto* inner = qobject_cast<QWidget*>(child);
        if (inner != nullptr && !inner->isWindow())
            collect(inner, out);
    }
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
    QList<QWidget*> onScreen;
    collect(container, onScreen);
    QWidget* previous = anchor;
    for (QWidget* control : onScreen) {
        if (control == container)
            continue;
        // A screen reader reads siblings in child order.
        control->raise();
        if (!stopsTab(control))
            continue;
        QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

} // namespace velmo::FocusKeeping
