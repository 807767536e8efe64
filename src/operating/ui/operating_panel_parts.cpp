/*
 * Creates the operating panels' line edits, with the prompt as both placeholder and accessible
 * name.
 */
#include "operating/ui/operating_panel_parts.h"

#include <QLineEdit>

namespace velmo::OperatingParts
{

QLineEdit* field(const QString& prompt, int maximumWidth, const char* objectName)
{
    auto* edit = new QLineEdit;
    edit->setPlaceholderText(prompt);
    edit->setAccessibleName(prompt);
    edit->setMaximumWidth(maximumWidth);
    // Integer three-quarters: 190 gives a minimum of 142.
    edit->setMinimumWidth(maximumWidth * 3 / 4);
    edit->setObjectName(objectName);
    return edit;
}

} // namespace velmo::OperatingParts
