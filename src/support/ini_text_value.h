// One INI value's text as QSettings turns it into a stored value, and that value's text as the program
// reads it. Internal to the INI text codec.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace velmo::IniText
{

// One value as read from the raw bytes after '='.
struct ReadValue {
    enum class Kind { text, absent, kept };
    Kind kind = Kind::absent;
    QString text; // the text the program reads; for a kept value, its stored form
};

ReadValue readValue(QByteArrayView raw);

} // namespace velmo::IniText
