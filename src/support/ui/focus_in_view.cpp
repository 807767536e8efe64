#include "support/ui/focus_in_view.h"

#include <QApplication>
#include <QLayout>
#include <QList>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

namespace velmo
{

namespace
{

constexpr int margin = 12; // a little of what lies around shows with it

// Set on a form asked to arrive whole, until its last scroll; the second once its place is watched.
const char* const wholeFormProperty = "velmoBringFormIntoView";
const char* const settlingProperty = "velmoFormSettling";

void scrollInto(QScrollArea* area, QWidget* control)
{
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

// The form wholly in the view where it fits, else its top at the top of the view; the focused control in
// view either way.
void showFormInto(QScrollArea* area, QWidget* form, QWidget* control)
{
    const QRect view = area->viewport()->rect();
    const QRect shown(form->mapTo(area->viewport(), QPoint(0, 0)), form->size());
    if (!view.contains(shown)) {
        if (shown.height() <= view.height()) {
            area->ensureWidgetVisible(form, margin, margin);
        } else {
            QScrollBar* bar = area->verticalScrollBar();
            bar->setValue(bar->value() + shown.top() - margin);
        }
    }
    scrollInto(area, control);
}

QList<QScrollArea*> scrollAreasAround(QWidget* control)
{
    // Up to the window, which may be a scroll area itself.
    QList<QScrollArea*> areas;
    for (QWidget* parent = control->parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(parent);
            area != nullptr && area->widget() != nullptr && area->widget()->isAncestorOf(control))
            areas << area;
        if (parent->isWindow())
            break;
    }
    return areas;
}

// Innermost first: an outer area then scrolls to where the inner one shows the control.
void showIn(QWidget* control, QWidget* form)
{
    for (QScrollArea* area : scrollAreasAround(control)) {
        if (form != nullptr && area->widget()->isAncestorOf(form))
            showFormInto(area, form, control);
        else
            scrollInto(area, control);
    }
}

QWidget* formAskingAround(QWidget* control)
{
    for (QWidget* w = control; w != nullptr && !w->isWindow(); w = w->parentWidget())
        if (w->property(wholeFormProperty).toBool())
            return w;
    return nullptr;
}

// Watches a form's place after its first scroll: once it has stayed put a few ticks (the rows around it
// redrawn, old rows deleted, wrapped text measured at its width), the form is shown whole again, once.
// Ends early when the focus leaves the form, and gives up on a form that keeps moving.
class FormSettling : public QObject
{
  public:
    explicit FormSettling(QWidget* form) : QObject(form), form_(form)
    {
        form->setProperty(settlingProperty, true);
        timer_.setInterval(tickMilliseconds);
        connect(&timer_, &QTimer::timeout, this, &FormSettling::tick);
        timer_.start();
    }

  private:
    static constexpr int tickMilliseconds = 20;
    static constexpr int stillTicks = 3;
    static constexpr int mostTicks = 150;

    // Where the form stands in each scroll area's content, and how large that content is.
    QList<QRect> place() const
    {
        QList<QRect> place;
        for (QScrollArea* area : scrollAreasAround(form_))
            place << QRect(form_->mapTo(area->widget(), QPoint(0, 0)), form_->size())
                  << area->widget()->rect() << area->viewport()->rect();
        return place;
    }

    void tick()
    {
        QWidget* focused = QApplication::focusWidget();
        if (focused == nullptr || (focused != form_ && !form_->isAncestorOf(focused))) {
            finish();
            return;
        }
        const QList<QRect> now = place();
        still_ = now == last_ ? still_ + 1 : 0;
        last_ = now;
        if (still_ >= stillTicks) {
            showIn(focused, form_);
            finish();
        } else if (++ticks_ >= mostTicks) {
            finish();
        }
    }

    void finish()
    {
        timer_.stop();
        form_->setProperty(wholeFormProperty, QVariant());
        form_->setProperty(settlingProperty, QVariant());
        deleteLater();
    }

    QWidget* form_;
    QTimer timer_;
    QList<QRect> last_;
    int still_ = 0;
    int ticks_ = 0;
};

} // namespace

void layOutNow(QWidget* control)
{
    // A layout that runs may ask its parent's for another turn, one level a round, so rounds run until two
    // in a row leave the control where it was: a focus move with nothing pending costs two cheap rounds, and
    // a form built deep in a page gets as many as its nesting takes.
    constexpr int mostRounds = 12;
    const auto place = [control] {
        return QRect(control->mapTo(control->window(), QPoint()), control->size());
    };
    QRect before = place();
    int unchanged = 0;
    for (int i = 0; i < mostRounds && unchanged < 2; ++i) {
        // Innermost first: each one's new size asks its parent's layout for another turn.
        for (QWidget* widget = control->parentWidget(); widget != nullptr; widget = widget->parentWidget()) {
            if (QLayout* layout = widget->layout())
                layout->activate();
            if (widget->isWindow())
                break;
        }
        // A scroll area around the page takes the page's new size from its viewport's layout request.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QRect now = place();
        unchanged = now == before ? unchanged + 1 : 0;
        before = now;
    }
}

void scrollIntoView(QWidget* control)
{
    if (control == nullptr || control->isWindow())
        return;
    layOutNow(control);
    QWidget* form = formAskingAround(control);
    showIn(control, form);
    if (form != nullptr && !form->property(settlingProperty).toBool())
        new FormSettling(form);
}

void bringFormIntoView(QWidget* form)
{
    form->setProperty(wholeFormProperty, true);
    // Already holding the focus: shown now, as a focus move into it would.
    if (QWidget* focused = QApplication::focusWidget(); focused != nullptr && form->isAncestorOf(focused))
        scrollIntoView(focused);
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
