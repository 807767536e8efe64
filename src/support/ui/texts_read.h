// Which texts a listener on the bus has read: Qt's bridge on Linux tells a change of a name or a description
// without the text, and a listener asks for it when it gets to the event, maybe much later. Every widget's
// accessibility interface (the one the other factories or Qt give, behind it) notes each read of its name or
// description for `ToldOncePerTurn` (told_once_per_turn.h), which tells a text's next change only once the
// last was read.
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

// The outermost step of the accessibility factory (support/ui/qt_hooks.h): every widget's interface, with
// each read of its texts noted.
QAccessibleInterface* textsReadInterface(const QString& className, QObject* object,
                                         const QtHooks::Inner& inner);

} // namespace velmo
