// Every way a line field pastes from the clipboard reads it through the program's reader (readClipboard):
// Ctrl+V, Shift+Insert, the middle button and the context menu's Paste read once, off the window's thread,
// and the field takes the text as its rules say, or says why nothing came (pasteOffered). The context menu
// is the program's own (line_context_menu.h), which asks the clipboard nothing as it opens; the Menu key and
// Shift+F10 open it too.
#pragma once

class QLineEdit;
class QWidget;

namespace velmo
{

// `field`'s pastes and context menu go through the reader (a field whose context menu is its page's own
// keeps it). Called once per field; boundField calls it.
void readLinePastes(QLineEdit* field);

// The same for every line field inside `container` (a toolkit's panel): those there now, and those made
// later (an item's editor) as they take the focus.
void readLinePastesInside(QWidget* container);

} // namespace velmo
