// A line field's context menu, the program's own: Qt's entries, texts, shortcuts and icons, each enabled as
// Qt enables it, except Paste, enabled whenever the field is editable. Qt's own asks the clipboard for its
// text as it opens, to enable Paste, and an owner that never answers holds the window for Qt's 5-s limit;
// this one asks nothing until Paste is pressed.
#pragma once

#include <functional>

class QLineEdit;
class QMenu;

namespace velmo
{

// The menu for `field` in its state now (deleted with the field, or as it closes once shown); its Paste
// calls `paste`. Copy and Cut are the field's own, so copies keep leaving the isolation marks out
// (support/ui/copied_text.h).
QMenu* lineContextMenu(QLineEdit* field, const std::function<void()>& paste);

} // namespace velmo
