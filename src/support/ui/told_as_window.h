// A plain widget the program shows as a window of its own (the Settings window) is told to assistive
// technology as a window: Qt tells it as a client area ("filler" on Linux), which a screen reader does not
// announce as a window it entered.
#pragma once

class QAccessibleInterface;
class QObject;
class QString;
class QWidget;

namespace velmo
{

namespace QtHooks
{
class Inner;
}

// `widget`, while it is a window, is told as one.
void tellAsWindow(QWidget* widget);

// A step of the accessibility factory (support/ui/qt_hooks.h): the interface of a widget so marked.
QAccessibleInterface* toldAsWindowInterface(const QString& className, QObject* object,
                                            const QtHooks::Inner& inner);

} // namespace velmo
