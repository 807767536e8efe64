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

// The last control Tab stops at before `container` in the order on screen: looked for among the widgets
// around it, one parent further at a time. The Tab chain itself cannot tell, since moving a control in it
// leaves the widgets around the control where they were.
QWidget* tabStopBefore(QWidget* container)
{
    QWidget* inner = container;
    for (QWidget* outer = container->parentWidget(); outer != nullptr;
         inner = outer, outer = outer->parentWidget()) {
        QList<QWidget*> onScreen;
        collect(outer, onScreen);
        QWidget* last = nullptr;
        for (QWidget* widget : onScreen) {
            if (widget == inner)
                break;
            if (stopsTab(widget))
                last = widget;
        }
        if (last != nullptr)
            return last;
        if (outer->isWindow())
            break;
    }
    return nullptr;
}

void chainInPlace(QWidget* container)
{
    QWidget* anchor = tabStopBefore(container);
    if (anchor == nullptr)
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
