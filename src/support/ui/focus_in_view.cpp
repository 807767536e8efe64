#include "support/ui/focus_in_view.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace velmo
{

namespace
{

// Runs the layouts asked for so far: a control just shown, or a form just built, has no place yet. A layout
// that runs may ask its parent's for another turn, one level a round, so rounds run until two in a row
// leave the control where it was: a focus move with nothing pending costs two cheap rounds, and a form
// built deep in a page gets as many as its nesting takes.
void runPendingLayouts(QWidget* control)
{
    constexpr int mostRounds = 12;
    const auto place = [control] {
        return QRect(control->mapTo(control->window(), QPoint()), control->size());
    };
    QRect before = place();
    int unchanged = 0;
    for (int i = 0; i < mostRounds && unchanged < 2; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QRect now = place();
        unchanged = now == before ? unchanged + 1 : 0;
        before = now;
    }
}

void scrollInto(QScrollArea* area, QWidget* control)
{
    constexpr int margin = 12; // a little of what lies around shows with it
    const QRect view = area->viewport()->rect();
    const QRect shown(control->mapTo(area->viewport(), QPoint(0, 0)), control->size());
    if (view.contains(shown))
        return;
    if (shown.height() <= view.height() && shown.width() <= view.width()) {
        area->ensureWidgetVisible(control, margin, margin);
        return;
    }
    // Taller than the view (a long list): it stays while it fills at least half the view, else its top
    // goes to the top of the view, where reading it starts.
    if ((view & shown).height() >= view.height() / 2)
        return;
    QScrollBar* bar = area->verticalScrollBar();
    bar->setValue(bar->value() + shown.top() - margin);
}

} // namespace

void scrollIntoView(QWidget* control)
{
    if (control == nullptr || control->isWindow())
        return;
    runPendingLayouts(control);
    // Innermost first: an outer area then scrolls to where the inner one shows the control.
    for (QWidget* parent = control->parentWidget(); parent != nullptr && !parent->isWindow();
         parent = parent->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(parent);
            area != nullptr && area->widget() != nullptr && area->widget()->isAncestorOf(control))
            scrollInto(area, control);
}

void keepFocusInView()
{
    static bool installed = false;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (installed || app == nullptr)
        return;
    installed = true;
    // Qt emits this while it moves the focus, before it tells assistive technology.
    QObject::connect(app, &QApplication::focusChanged, app, [](QWidget*, QWidget* now) {
        // A click lands on what the pointer shows.
        if (now != nullptr && QApplication::mouseButtons() == Qt::NoButton)
            scrollIntoView(now);
    });
}

} // namespace velmo
