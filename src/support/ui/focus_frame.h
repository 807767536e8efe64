// A visible mark of the keyboard focus on widgets whose style draws none: labels and headings the focus
// rule hands the focus to, scroll areas that are Tab stops, buttons whose style sheet drops the focus ring.
// The frame is painted over the widget, inside its rectangle (around it for a label, whose letters it would
// cover), so nothing moves or resizes when it shows.
#pragma once

class QWidget;

namespace velmo
{

// From now on, `widget` shows a frame in the palette's highlight colour while it holds the focus, given
// by the keyboard (or as the focus rule gives it after keys), as the style's own focus ring would.
void showFocusFrame(QWidget* widget);
// Whether `widget` was so marked: a place the focus rule may leave the focus on, Tab stop or not.
bool showsFocusFrame(const QWidget* widget);

} // namespace velmo
