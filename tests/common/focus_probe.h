#pragma once
// What the keyboard focus does when a page changes under it, for tables of cases per page: focus a control,
// make the change, then read which widget holds the focus and the order Tab walks and a screen reader reads.

#include "wait_until.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <vector>

namespace velmo::test
{

// The name a screen reader announces: the accessible name, else the visible text of a button.
inline QString spokenName(QWidget* widget)
{
    if (widget == nullptr)
        return QStringLiteral("<nothing>");
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button != nullptr && !button->text().isEmpty())
        return button->text();
    if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget))
        return face->text(QAccessible::Name);
    return {};
}

// Focus only moves in an active window, on screen as offscreen.
inline bool activate(QWidget* widget)
{
    QWidget* window = widget->window();
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return waitUntil([window] { return QApplication::activeWindow() == window; });
}

// The spoken names Tab visits inside `scope`, starting after `from`, as real Tab presses move the focus;
// stops when the focus leaves the scope or comes round again.
inline QStringList tabOrder(QWidget* scope, QWidget* from, int limit = 400)
{
    QStringList names;
    if (from == nullptr)
        return names;
    from->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    for (int i = 0; i < limit; ++i) {
        QWidget* before = QApplication::focusWidget();
        QTest::keyClick(before, Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (now == nullptr || now == from || now == before || !scope->isAncestorOf(now))
            break;
        names << spokenName(now);
    }
    return names;
}

// The names a screen reader reads under `scope`, depth first in the accessibility tree's child order, of
// the widgets `keep` selects (every focusable one when none is given).
inline QStringList accessibleOrder(QWidget* scope, const std::function<bool(QWidget*)>& keep = {})
{
    QStringList names;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* face) {
        if (face == nullptr)
            return;
        auto* widget = qobject_cast<QWidget*>(face->object());
        if (widget != nullptr && widget != scope && widget->isVisible() &&
            (keep ? keep(widget) : (widget->focusPolicy() & Qt::TabFocus) != 0))
            names << spokenName(widget);
        for (int i = 0; i < face->childCount(); ++i)
            walk(face->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(scope));
    return names;
}

// What Tab can reach: shown, enabled, taking Tab focus itself rather than through a proxy.
inline bool reachableByTab(QWidget* widget)
{
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) != 0 &&
           widget->focusProxy() == nullptr;
}

// The spoken names of the widgets `keep` selects under `scope` (those Tab can reach when none is given) in
// reading order on screen: lines top to bottom, each line left to right. Widgets whose heights overlap
// share a line, so a button beside a taller field reads after it.
inline QStringList screenOrder(QWidget* scope, const std::function<bool(QWidget*)>& keep = {})
{
    struct Placed {
        QWidget* widget;
        QRect rect;
    };
    std::vector<Placed> placed;
    for (QWidget* widget : scope->findChildren<QWidget*>())
        if (widget->isVisible() && (keep ? keep(widget) : reachableByTab(widget)))
            placed.push_back({widget, QRect(widget->mapTo(scope, QPoint(0, 0)), widget->size())});
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.rect.top() != b.rect.top() ? a.rect.top() < b.rect.top() : a.rect.left() < b.rect.left();
    });
    QStringList names;
    for (std::size_t start = 0; start < placed.size();) {
        std::size_t end = start + 1;
        int bottom = placed[start].rect.bottom();
        while (end < placed.size() && placed[end].rect.top() < bottom) {
            bottom = std::max(bottom, placed[end].rect.bottom());
            ++end;
        }
        std::sort(placed.begin() + std::ptrdiff_t(start), placed.begin() + std::ptrdiff_t(end),
                  [](const Placed& a, const Placed& b) { return a.rect.left() < b.rect.left(); });
        for (std::size_t i = start; i < end; ++i)
            names << spokenName(placed[i].widget);
        start = end;
    }
    return names;
}

struct FocusOutcome {
    QPointer<QWidget> focused; // what holds the focus after the change (null: nothing)
    QString focusedName;       // its spoken name, "<nothing>" when none
    bool startKept = false;    // the focused control is still the one focused before the change
};

// Focuses `start` in the active window of `page`, performs `change`, lets the event loop settle and tells
// where the focus went.
inline FocusOutcome focusAfter(QWidget* page, QWidget* start, const std::function<void()>& change)
{
    FocusOutcome outcome;
    if (!activate(page) || start == nullptr)
        return outcome;
    start->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QPointer<QWidget> before = start;
    change();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    outcome.focused = QApplication::focusWidget();
    outcome.focusedName = spokenName(outcome.focused);
    outcome.startKept = before != nullptr && outcome.focused == before;
    return outcome;
}

// Presses a key on whatever holds the focus, as an operator's next key would land.
inline void pressOnFocus(Qt::Key key)
{
    if (QWidget* focused = QApplication::focusWidget())
        QTest::keyClick(focused, key);
}

} // namespace velmo::test
