// A press through the accessibility interface (a screen reader's or a voice control's action on a button) is
// taken as a click is: the control takes the focus first, then acts. Qt's own action presses the button
// where the focus is not, so its outcome, said on the control that holds the focus, was told nowhere; taken
// this way it is told as a key press on the control would be. It is served at once, as a key's is, and one
// served after its page has gone starts nothing.
#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace velmo
{

namespace QtHooks
{
class Inner;
}

// A step of the accessibility factory (support/ui/qt_hooks.h): a button's interface, its press taken as a
// click.
QAccessibleInterface* pressTakesFocusInterface(const QString& className, QObject* object,
                                               const QtHooks::Inner& inner);

} // namespace velmo
