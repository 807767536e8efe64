// A paste asked for over the accessibility bus (AT-SPI's EditableText.PasteText: a screen reader's or a voice
// control's paste) reads the clipboard as a paste by keys does, off the window's thread, the operator's input
// held meanwhile, and is answered once it is over: whether text went in. Qt 6.4's bridge reads it through
// QClipboard on the window's thread, which answers nothing (paints nothing, tells the bus nothing) until
// another program's owner has answered or Qt has given up, for each of the formats it asks (15 s from an
// owner that never answers).
#pragma once

class QString;
class QWidget;

namespace velmo
{

// `text` put at `offset` of `field` through its accessibility interface, as the bridge's insert puts it (the
// field judges it as any insert: it may cut it, or refuse it whole and say so); whether any of it went in.
bool insertAccessibly(QWidget* field, int offset, const QString& text);

// The step of the accessibility activation (support/ui/qt_hooks.h): when the bridge to the accessibility bus
// is up, a stand-in takes its place on the path of the program's objects: a paste it takes itself,
// everything else it hands to Qt's bridge as it came.
void readAccessiblePastesAside(bool active);

} // namespace velmo
