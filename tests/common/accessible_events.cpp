/*
 * Records what assistive technology is told by defining QAccessible::updateAccessibility for the
 * whole binary. Each call passes the event on to Qt's own function. While an AccessibleEvents
 * lives, its constructor points the shared toldEvents at its list, so events of visible widgets
 * are also recorded with their text and, for focus, whether the control lay in view. Its
 * destructor clears the pointer, so a second instance takes over the recording and destroying
 * either one stops it. The query methods filter that list by object and event type.
 */
#include "common/accessible_events.h"

#include <QAccessibleInterface>
#include <QWidget>
#include <dlfcn.h>

namespace
{

std::vector<velmo::test::ToldEvent>* toldEvents = nullptr;

// False for a null interface; otherwise each ancestor's rectangle below the application must
// contain the control's, e.g. a field scrolled out of its scroll area's view fails.
bool insideAncestors(QAccessibleInterface* face)
{
    if (face == nullptr)
        return false;
    const QRect rect = face->rect();
    for (QAccessibleInterface* up = face->parent(); up != nullptr && up->role() != QAccessible::Application;
         up = up->parent())
        if (!up->rect().contains(rect))
            return false;
    return true;
}

} // namespace

void QAccessible::updateAccessibility(QAccessibleEvent* event)
{
    // A control being built is told of too, before any screen reader can know it: only those on screen count.
    auto* widget = qobject_cast<QWidget*>(event->object());
    if (toldEvents != nullptr && widget != nullptr && widget->isVisible()) {
        QAccessibleInterface* face = event->accessibleInterface();
        // A description change reports the description; every other event reports the name.
        const QAccessible::Text kind =
            event->type() == QAccessible::DescriptionChanged ? QAccessible::Description : QAccessible::Name;
        toldEvents->push_back({event->object(), event->type(), face != nullptr ? face->text(kind) : QString(),
                               event->type() != QAccessible::Focus || insideAncestors(face)});
    }
    using Update = void (*)(QAccessibleEvent*);
    // RTLD_NEXT finds the next definition after this one, Qt's, looked up once; the event is
    // forwarded whether recorded or not.
    static const auto qtOwn = reinterpret_cast<Update>(
        dlsym(RTLD_NEXT, "_ZN11QAccessible19updateAccessibilityEP16QAccessibleEvent"));
    qtOwn(event);
}

namespace velmo::test
{

AccessibleEvents::AccessibleEvents()
{
    toldEvents = &told_;
}

AccessibleEvents::~AccessibleEvents()
{
    toldEvents = nullptr;
}

QStringList AccessibleEvents::of(const QObject* object, QAccessible::Event type) const
{
    QStringList texts;
    for (const ToldEvent& event : told_)
        if (event.object == object && event.type == type)
            texts << event.text;
    return texts;
}

QStringList AccessibleEvents::namesOf(const QObject* object) const
{
    QStringList texts;
    for (const ToldEvent& event : told_) {
        if (event.object != object)
            continue;
        const auto* widget = qobject_cast<const QWidget*>(object);
        // Matched by class name, so subclasses of QComboBox count too.
        const bool combo = widget != nullptr && widget->inherits("QComboBox");
        if (event.type == QAccessible::NameChanged || (combo && event.type == QAccessible::ValueChanged))
            texts << event.text;
    }
    return texts;
}

std::vector<QPointer<QObject>> AccessibleEvents::focusArrivals() const
{
    std::vector<QPointer<QObject>> arrivals;
    for (const ToldEvent& event : told_)
        if (event.type == QAccessible::Focus)
            arrivals.push_back(event.object);
    return arrivals;
}

} // namespace velmo::test
