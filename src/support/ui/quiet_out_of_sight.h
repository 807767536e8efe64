// A page out of sight tells assistive technology nothing: what a page built ahead or put away does is read
// when it shows, and a page's show is told as the page, not as each control it makes visible.
#pragma once

class QAccessibleEvent;
class QCoreApplication;

namespace velmo
{

// Whether `event` is about a control out of sight (`Page::inSight`), and so is told to no one. A focus move
// is told wherever it lands, and a hide where what it hid was seen: a page's or a window's own, not those of
// the controls a page hides with it. A text a page changed as it left is told at its next show
// (`Page::notePassed`).
bool outOfSight(QAccessibleEvent* event);

// Puts the rule before the accessibility handlers installed so far (the program's texts told once per turn,
// the platform's bridge), for the life of `application`.
void keepQuietOutOfSight(QCoreApplication* application);

} // namespace velmo
