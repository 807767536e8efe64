#include "support/ui/focus_keeper.h"
#include "support/item_key.h"

#include "support/ui/focus_frame.h"
#include "support/ui/focus_in_view.h"

#include <QAccessible>
#include <QHash>
#include <QKeyEvent>
#include <QLayout>
#include <QVariant>

namespace velmo
{

namespace
{

void moveFocus(QWidget* target)
{
    if (target->window()->focusWidget() == target)
        return;
    // An operator on the keyboard keeps seeing where the focus is: the style draws the focus frame only
    // after a keyboard move.
    const bool byKeys = target->window()->testAttribute(Qt::WA_KeyboardFocusChange);
    // In view before the focus arrives: a screen reader hears of the move within setFocus.
    scrollIntoView(target);
    target->setFocus(byKeys ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

bool stopsTab(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) != 0;
}

QList<const FocusHold*>& activeHolds()
{
    static QList<const FocusHold*> holds; // GUI thread only
    return holds;
}

// What Qt does when a focused control is hidden or disabled: the next Tab stop of the window takes the focus.
void passOn(QWidget* from)
{
    for (QWidget* next = from->nextInFocusChain(); next != from; next = next->nextInFocusChain())
        if (next->window() == from->window() && next->focusProxy() == nullptr && stopsTab(next) &&
            canTakeFocus(next)) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    from->clearFocus();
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

} // namespace

bool canTakeFocus(const QWidget* control)
{
    return control != nullptr && control->isEnabled() && control->isVisibleTo(control->window());
}

QWidget* focusedIn(QWidget* scope)
{
    if (scope == nullptr)
        return nullptr;
    QWidget* focused = scope->window()->focusWidget();
    if (focused == nullptr)
        return nullptr;
    return focused == scope || scope->isAncestorOf(focused) ? focused : nullptr;
}

bool giveFocus(const QList<QWidget*>& heirs)
{
    for (QWidget* heir : heirs) {
        if (canTakeFocus(heir)) {
            moveFocus(heir);
            return true;
        }
    }
    return false;
}

void setFocusItemKey(QWidget* itemWidget, const QString& key)
{
    itemWidget->setProperty(itemKeyProperty, key);
}

namespace
{
// The control under `newItems`, outside `leaving`, of the same kind and name that acts on item `key` (on
// none when `key` is empty).
QWidget* namesake(QWidget* newItems, const QWidget* leaving, const QString& key, const QString& objectName,
                  const QMetaObject* kind)
{
    if (newItems == nullptr)
        return nullptr;
    for (QWidget* candidate : newItems->findChildren<QWidget*>()) {
        if ((leaving == nullptr || !leaving->isAncestorOf(candidate)) &&
            candidate->objectName() == objectName && candidate->metaObject() == kind &&
            itemKeyOf(candidate, newItems) == key && canTakeFocus(candidate))
            return candidate;
    }
    return nullptr;
}
} // namespace

// The same, for a control that acts on an item.
QWidget* sameItem(QWidget* newItems, const QWidget* leaving, const QString& key, const QString& objectName,
                  const QMetaObject* kind)
{
    return key.isEmpty() ? nullptr : namesake(newItems, leaving, key, objectName, kind);
}

bool handFocusOver(QWidget* leaving, QWidget* newItems, const QList<QWidget*>& fallbacks)
{
    QWidget* focused = focusedIn(leaving);
    if (focused == nullptr)
        return false;
    const QString key = itemKeyOf(focused, leaving);
    if (QWidget* heir = sameItem(newItems, leaving, key, focused->objectName(), focused->metaObject())) {
        moveFocus(heir);
        return true;
    }
    return giveFocus(fallbacks);
}

void switchKeepingFocus(const QList<EnabledSwitch>& switches)
{
    for (const EnabledSwitch& s : switches)
        if (s.enabled)
            s.control->setEnabled(true);
    for (const EnabledSwitch& s : switches)
        if (!s.enabled)
            handFocusOver(s.control, nullptr, s.heirs);
    for (const EnabledSwitch& s : switches)
        s.control->setEnabled(s.enabled);
}

void FocusWaitsForWork::switchControl(QWidget* control, bool enabled, const QList<QWidget*>& waitOn)
{
    if (!enabled && handFocusOver(control, nullptr, waitOn))
        waitsFor_ = control;
    control->setEnabled(enabled);
    if (!enabled || waitsFor_ != control)
        return;
    waitsFor_ = nullptr;
    for (QWidget* place : waitOn)
        if (place != nullptr && focusedIn(place) == place) {
            giveFocus({control});
            return;
        }
}

FocusHold::FocusHold(QWidget* scope) : scope_(scope)
{
    activeHolds().append(this);
}

FocusHold::~FocusHold()
{
    activeHolds().removeOne(this);
    QWidget* focused = focusedIn(scope_);
    if (focused != nullptr && !canTakeFocus(focused) && !covered(focused))
        passOn(focused);
}

bool FocusHold::takesOperatorKey(QObject*, QEvent* event)
{
    // A hold spanning work (an import's merge) must not swallow the operator's own Tab: Qt calls the same
    // hand-over for the key as for a disabled control, so the key lets the holds go and Qt moves the focus.
    if (event->type() != QEvent::KeyPress || activeHolds().isEmpty())
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        releaseAll();
    return false;
}

bool FocusHold::covered(QWidget* focused)
{
    for (const FocusHold* hold : std::as_const(activeHolds()))
        if (!hold->released_ && focusedIn(hold->scope_) == focused)
            return true;
    return false;
}

void FocusHold::releaseAll()
{
    for (const FocusHold* hold : std::as_const(activeHolds()))
        hold->released_ = true;
}

bool FocusHold::holds(QWidget* page)
{
    QWidget* focused = focusedIn(page);
    return focused != nullptr && covered(focused);
}

FocusKeeper::FocusKeeper(QWidget* scope) : noted_(focusedIn(scope))
{
    if (noted_ != nullptr) {
        hold_.emplace(scope);
        itemKey_ = itemKeyOf(noted_, scope);
        objectName_ = noted_->objectName();
        kind_ = noted_->metaObject();
    }
}

QWidget* FocusKeeper::sameItemIn(QWidget* newItems) const
{
    return hold_ ? sameItem(newItems, nullptr, itemKey_, objectName_, kind_) : nullptr;
}

QWidget* FocusKeeper::namesakeIn(QWidget* newItems) const
{
    if (!hold_ || (objectName_.isEmpty() && itemKey_.isEmpty()))
        return nullptr;
    return namesake(newItems, nullptr, itemKey_, objectName_, kind_);
}

void FocusKeeper::settle(const QList<QWidget*>& candidates) const
{
    if (hold_)
        giveFocus(candidates);
}

void putInScreenOrder(QWidget* container)
{
    QList<QWidget*> onScreen;
    collect(container, onScreen);
    onScreen.removeFirst();
    // A screen reader reads siblings in child order.
    QList<QWidget*> parents;
    QHash<QWidget*, QList<QWidget*>> children;
    for (QWidget* widget : std::as_const(onScreen)) {
        QWidget* parent = widget->parentWidget();
        if (!children.contains(parent))
            parents << parent;
        children[parent] << widget;
    }
    for (QWidget* parent : std::as_const(parents))
        orderSiblings(children.value(parent));
    QList<QWidget*> stops;
    if (QWidget* anchor = tabStopBefore(container))
        stops << anchor;
    // A heading the focus may rest on joins the chain where it stands, so Tab goes on from it to the
    // control after it on screen.
    for (QWidget* control : std::as_const(onScreen))
        if (stopsTab(control) || showsFocusFrame(control))
            stops << control;
    chainTabOrder(stops);
}

void showAddedWidgets(QWidget* container)
{
    for (QWidget* widget : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (widget->isHidden() && !widget->testAttribute(Qt::WA_WState_ExplicitShowHide) &&
            !widget->isWindow())
            widget->show();
}

void chainTabOrder(const QList<QWidget*>& widgets)
{
    for (qsizetype i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

void orderSiblings(const QList<QWidget*>& siblings)
{
    // From the last up, each sibling goes under the one after it when it is not already before it, so
    // siblings already in order are left alone (restacking repaints).
    bool moved = false;
    for (qsizetype i = siblings.size() - 2; i >= 0; --i) {
        const QObjectList& all = siblings[i]->parentWidget()->children();
        if (all.indexOf(siblings[i]) > all.indexOf(siblings[i + 1])) {
            siblings[i]->stackUnder(siblings[i + 1]);
            moved = true;
        }
    }
    if (moved) {
        QAccessibleEvent reordered(siblings.first()->parentWidget(), QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reordered);
    }
}

} // namespace velmo
