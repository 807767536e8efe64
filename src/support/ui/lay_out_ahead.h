#pragma once

class QWidget;

namespace velmo
{

// Lays out the hidden part of a window that holds `widget` (up to its first ancestor on screen) as its show
// will: in the place and at the width the shown ancestor's layout gives it as its one shown item (a page in
// the window's page host). Qt lays a hidden widget out only when it is
// shown, so a page of rows built ahead, out of sight, would still lay every wrapped text out at its first
// show; laid out here, part by part, its show finds the heights kept (`WrappingLabel`). Nothing is told to
// assistive technology: nothing is shown. Does nothing when nothing around `widget` is on screen.
void layOutAhead(QWidget* widget);

} // namespace velmo
