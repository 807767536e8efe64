// TEMPORARY stand-in until the INI codec branch lands; same interface.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace velmo::IniText
{

struct Reading {
    QMap<QString, QString> values;
    bool wellFormed = true;
};
Reading parse(const QByteArray& bytes);
QByteArray write(const QMap<QString, QString>& values);

} // namespace velmo::IniText
