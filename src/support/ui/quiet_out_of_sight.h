// A page out of sight tells assistive technology nothing: what a page built ahead or put away does is read
// when it shows, and a page's show is told as the page, not as each control it makes visible.
#pragma once

class QAccessibleEvent;

namespace velmo
{

// Whether `event` is about a control out of sight (`Page::inSight`), and so is told to no one. A focus move
// is told wherever it lands, and a hide where what it hid was seen: a page's or a window's own, not those of
// the controls a page hides with it. A text a page changed as it left is told at its next show
// (`Page::notePassed`). The first step of the accessibility updates (support/ui/qt_hooks.h).
bool outOfSight(QAccessibleEvent* event);

} // namespace velmo
