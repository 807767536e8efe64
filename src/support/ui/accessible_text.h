// A control's name and description for a screen reader, set only when they change: Qt 6.4 tells assistive
// technology of every set, even of the text already there, so a redraw would have it spoken again.
#pragma once

class QComboBox;
class QString;
class QWidget;

namespace velmo
{

void syncAccessibleName(QWidget* widget, const QString& name);
void syncAccessibleDescription(QWidget* widget, const QString& description);

// A screen reader on Linux names a combo box by its value, and hears the focus come back from the list
// before the choice is made, so with the old value: after each choice the new one is told as a name change.
void tellChosenValue(QComboBox* picker);

} // namespace velmo
