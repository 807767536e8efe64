// The settings file's INI text, read and written as Qt's QSettings (IniFormat) reads and writes it, so files
// written by either stay interchangeable; no file access of its own.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace velmo::IniText
{

// A settings file as read: every key's text in the form the program reads it.
struct Reading {
    QMap<QString, QString> values;
    bool wellFormed = true; // false where QSettings would report a FormatError for these bytes
};

Reading parse(const QByteArray& bytes);

// The file text QSettings (IniFormat) writes for these string values (keys may contain '/', meaning a group).
QByteArray write(const QMap<QString, QString>& values);

// A key as QSettings looks it up: no leading, trailing or doubled '/'.
QString normalizedKey(const QString& key);

} // namespace velmo::IniText
