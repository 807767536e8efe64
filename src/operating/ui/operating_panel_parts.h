// Small building blocks the operating panels share: the header row with its badge, fields of a fixed
// maximum width, and text that follows the state without disturbing typing.
#pragma once

#include <QString>

class QHBoxLayout;
class QLineEdit;
class QWidget;

namespace velmo::OperatingParts
{

// Title (headline) on the left, badge (small, bold, secondary) on the right.
QHBoxLayout* headerRow(const QString& title, const QString& badge);
QLineEdit* field(const QString& prompt, int maximumWidth, const char* objectName);
// Sets the text only when it differs, so the cursor stays where the operator types.
void showFieldText(QLineEdit* field, const QString& text);

} // namespace velmo::OperatingParts
