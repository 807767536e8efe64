// A control's name and description for a screen reader, set only when they change: Qt 6.4 tells assistive
// technology of every set, even of the text already there, so a redraw would have it spoken again.
#pragma once

class QString;
class QWidget;

namespace velmo
{

void syncAccessibleName(QWidget* widget, const QString& name);
void syncAccessibleDescription(QWidget* widget, const QString& description);

} // namespace velmo
