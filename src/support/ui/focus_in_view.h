// The control holding the keyboard focus is on screen when a screen reader hears of it, wherever the focus
// came from. Qt's scroll area follows the focus only for Tab moves that start inside it, and reads the
// control's position as it stands, before a layout just asked for has run.
#pragma once

class QWidget;

namespace velmo
{

// From now on, each focus move scrolls the control it lands on into view in its scroll areas, after the
// pending layouts have run and before the move is told to assistive technology. Once per application;
// later calls do nothing.
void keepFocusInView();

// Scrolls `control` into view in every scroll area around it, once the pending layouts have run: wholly
// when it fits in the view; a control taller than the view fills at least half of it, or shows its top
// at the top of the view.
void scrollIntoView(QWidget* control);

} // namespace velmo
