// The text fields of the operating panels: a prompt, a maximum width and an object name.
#pragma once

#include <QString>

class QLineEdit;

namespace velmo::OperatingParts
{

QLineEdit* field(const QString& prompt, int maximumWidth, const char* objectName);

} // namespace velmo::OperatingParts
