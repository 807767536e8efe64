#include "support/ui/told_as_window.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace velmo
{

namespace
{

constexpr char toldAsWindow[] = "velmoToldAsWindow";

} // namespace

void tellAsWindow(QWidget* widget)
{
    widget->setProperty(toldAsWindow, true);
}

QAccessibleInterface* toldAsWindowInterface(const QString& className, QObject* object, const QtHooks::Inner&)
{
    auto* widget = qobject_cast<QWidget*>(object);
    // Asked for the object's own class only: a widget still being built is not yet what it will be.
    if (widget == nullptr || className != QLatin1String(object->metaObject()->className()) ||
        !widget->isWindow() || !widget->property(toldAsWindow).toBool())
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace velmo
