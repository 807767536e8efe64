// One INI value's text as QSettings turns it into a stored value, and that value's text as the program
// reads it. Internal to the INI text codec.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace velmo::IniText
{

// The text the program reads for the raw bytes after '=', or nothing where QSettings reads no value.
std::optional<QString> valueText(QByteArrayView raw);

} // namespace velmo::IniText
