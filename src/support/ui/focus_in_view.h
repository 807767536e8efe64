// The control holding the keyboard focus is on screen when a screen reader hears of it, wherever the focus
// came from. Qt's scroll area follows the focus only for Tab moves that start inside it, and reads the
// control's position as it stands, before a layout just asked for has run.
#pragma once

class QWidget;

namespace velmo
{

// From now on, each focus move scrolls the control it lands on into view in its scroll areas, after the
// pending layouts have run and before the move is told to assistive technology. Once per application;
// later calls do nothing. The application's start-up installs it.
void keepFocusInView();

// Runs the layouts asked for so far around `control`, up to its window: a control just shown, or a form
// just built, gets its place before the focus is given to it, since a screen reader reads its box as the
// focus arrives.
void layOutNow(QWidget* control);

// Scrolls `control` into view in every scroll area around it, once the pending layouts have run: wholly
// when it fits in the view; a control taller than the view fills at least half of it, or shows its top
// at the top of the view. Inside a form asked to arrive whole, the form is shown as `bringFormIntoView`
// says.
void scrollIntoView(QWidget* control);

// Asks that `form`, just opened by the program, arrive whole: when the focus lands in it, and once more
// when the layouts around it have settled (a row above may still grow after the first scroll), it is
// scrolled wholly into view where it fits the view, else its top comes first, with the focused control in
// view. Honoured while the focus stays in the form; the request ends with its last scroll.
void bringFormIntoView(QWidget* form);

} // namespace velmo
