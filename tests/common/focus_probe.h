#pragma once
// What the keyboard focus does when a page changes under it, for tables of cases per page: focus a control,
// make the change, then read which widget holds the focus and the order Tab walks and a screen reader reads.

#include "wait_until.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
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

// Whether `widget` has its place on screen: shown, or in a row of a long list kept hidden in its place away
// from the view (`RowsNearView`), which the view or the focus coming near shows.
inline bool placedOnScreen(const QWidget* widget)
{
    for (const QWidget* up = widget; up != nullptr; up = up->parentWidget()) {
        if (up->isWindow())
            return up->isVisible();
        if (up->isHidden() && !up->sizePolicy().retainSizeWhenHidden())
            return false;
    }
    return false;
}

// Scrolls a control kept hidden in its place into view, as an operator would before reaching it, so it is
// shown; a shown control stays where it is.
inline void bringIntoView(QWidget* widget)
{
    if (widget == nullptr || widget->isVisible() || !placedOnScreen(widget))
        return;
    for (QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            area->ensureWidgetVisible(widget);
            QCoreApplication::processEvents();
            return;
        }
    }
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
        if (widget != nullptr && widget != scope && placedOnScreen(widget) &&
            (keep ? keep(widget) : (widget->focusPolicy() & Qt::TabFocus) != 0))
            names << spokenName(widget);
        for (int i = 0; i < face->childCount(); ++i)
            walk(face->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(scope));
    return names;
}

// What Tab can reach: shown (or kept in its place, shown as the focus comes near), enabled, taking Tab
// focus itself rather than through a proxy.
inline bool reachableByTab(QWidget* widget)
{
    return placedOnScreen(widget) && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) != 0 &&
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
        if (placedOnScreen(widget) && (keep ? keep(widget) : reachableByTab(widget)))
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

// The shown widget under `scope` that `describe` names `description`; a test failure when there is none.
inline QWidget* describedControl(QWidget* scope, const std::function<QString(QWidget*)>& describe,
                                 const QString& description)
{
    for (QWidget* widget : scope->findChildren<QWidget*>())
        if (placedOnScreen(widget) && describe(widget) == description) {
            bringIntoView(widget);
            return widget;
        }
    ADD_FAILURE() << "no control " << description.toStdString();
    return nullptr;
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

// Gives `widget` the keyboard focus as an operator's keys do: by Tab from the Tab stop before it when it
// is one, else as the focus rule hands it on after a key (labels and headings are no Tab stops).
inline bool focusByKeys(QWidget* widget)
{
    bringIntoView(widget);
    QWidget* before = widget->previousInFocusChain();
    while (before != widget && !(reachableByTab(before) && before->isVisible()))
        before = before->previousInFocusChain();
    if (reachableByTab(widget) && before != widget) {
        before->setFocus(Qt::TabFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
    } else {
        widget->setFocus(Qt::TabFocusReason);
    }
    QCoreApplication::processEvents();
    return widget->hasFocus();
}

// The relative luminance of a colour, 0 (black) to 1 (white), as contrast ratios are reckoned.
inline double luminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

// How many pixels change between the two pictures by a contrast of at least 3:1, the least a focus
// indicator needs to be seen.
inline int clearlyChangedPixels(const QImage& before, const QImage& after)
{
    const QImage a = before.convertToFormat(QImage::Format_RGB32);
    const QImage b = after.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const double l1 = luminance(a.pixel(x, y)), l2 = luminance(b.pixel(x, y));
            if ((std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05) >= 3.0)
                ++count;
        }
    return count;
}

// How `widget` looks with the keyboard focus and without: an operator on the keyboard must see where the
// focus is, and nothing may move or resize when it arrives.
struct FocusLook {
    bool focused = false;  // the keys gave it the focus
    bool differs = false;  // its pixels with the focus differ from those without
    bool seen = false;     // they change clearly along at least half its outline, not by a faint tint
    bool sameSize = false; // its size did not change
};

// The widget with the few pixels around it where a ring around a label is drawn, rendered by the nearest
// ancestor that holds them all (the window may show only part of a long page).
inline QImage lookAround(QWidget* widget)
{
    constexpr int margin = 3;
    for (QWidget* host = widget->parentWidget(); host != nullptr; host = host->parentWidget()) {
        const QRect around = QRect(widget->mapTo(host, QPoint(0, 0)), widget->size())
                                 .adjusted(-margin, -margin, margin, margin);
        if (host->rect().contains(around))
            return host->grab(around).toImage();
    }
    return widget->grab().toImage();
}

inline FocusLook focusLook(QWidget* widget)
{
    FocusLook look;
    if (!activate(widget))
        return look;
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    QCoreApplication::processEvents();
    const QSize size = widget->size();
    const QImage without = lookAround(widget);
    look.focused = focusByKeys(widget);
    const QImage with = lookAround(widget);
    look.differs = with != without;
    look.seen = clearlyChangedPixels(without, with) >= with.width() + with.height();
    look.sameSize = widget->size() == size && with.size() == without.size();
    widget->clearFocus();
    return look;
}

// The focus by keys shows on `widget`: it takes the focus, and its pixels change clearly without a change
// of size. The failure names what did not hold.
inline ::testing::AssertionResult showsFocus(QWidget* widget)
{
    if (widget == nullptr)
        return ::testing::AssertionFailure() << "no widget";
    const FocusLook look = focusLook(widget);
    if (look.focused && look.differs && look.seen && look.sameSize)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << spokenName(widget).toStdString() << ": focused " << look.focused << ", differs " << look.differs
           << ", seen " << look.seen << ", same size " << look.sameSize;
}

// Presses a key on whatever holds the focus, as an operator's next key would land.
inline void pressOnFocus(Qt::Key key)
{
    if (QWidget* focused = QApplication::focusWidget())
        QTest::keyClick(focused, key);
}

} // namespace velmo::test
