// A control that leaves the window is hidden now and deleted on a later turn of the event loop (the click
// that led here may still be on its way through it). From its hide on, nothing tells assistive technology of
// it or of anything inside it: a listener reads an object when it takes the event, and by then it is gone.
#pragma once

class QObject;
class QWidget;

namespace velmo
{

// Hides `widget` (told: a listener drops it) and deletes it on a later turn.
void removeLater(QWidget* widget);

// Whether `object`, or a widget around it, was taken away by `removeLater`. The first step of the
// accessibility updates (support/ui/qt_hooks.h) drops every event about such an object.
bool goingAway(const QObject* object);

} // namespace velmo
