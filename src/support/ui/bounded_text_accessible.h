// The accessibility interface of a bounded text area (support/ui/bounded_text_edit.h) and of a bounded line
// (boundField): a voice control's or screen reader's set, insert and replace are judged before the text
// changes (a text area refuses a text that would outgrow it; a line takes what of it fits, as its door
// cuts it), at offsets taken within the text; everything else is Qt's own interface. A paste over the bus
// reads the clipboard as a paste by keys does (accessible_paste.h).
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

// A step of the accessibility factory (support/ui/qt_hooks.h): a bounded field's interface.
QAccessibleInterface* boundedTextInterface(const QString& className, QObject* object,
                                           const QtHooks::Inner& inner);

} // namespace velmo
