/*
 * Sets a widget's accessible name or description only when it differs, so setting the text already
 * there tells assistive technology nothing.
 */
#include "support/ui/accessible_text.h"

#include <QWidget>

namespace velmo
{

void syncAccessibleName(QWidget* widget, const QString& name)
{
    if (widget->accessibleName() != name)
        widget->setAccessibleName(name);
}

void syncAccessibleDescription(QWidget* widget, const QString& description)
{
    if (widget->accessibleDescription() != description)
        widget->setAccessibleDescription(description);
}

} // namespace velmo
