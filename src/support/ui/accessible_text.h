// A control's name and description for a screen reader, set only when they change: Qt 6.4 tells assistive
// technology of every set, even of the text already there, so a redraw would have it spoken again.
// A combo box's choice needs nothing more: on Linux it is named by its value, and Qt's bridge sends the name
// change with each new value.
#pragma once

class QString;
class QWidget;

namespace velmo
{

void syncAccessibleName(QWidget* widget, const QString& name);
void syncAccessibleDescription(QWidget* widget, const QString& description);

} // namespace velmo
