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
    // Values in QSettings' binary forms ("@Variant(...)", "@DateTime(...)"), which the program never
    // stores: not decoded, so absent from values, and kept in their stored form to be written back as read.
    QMap<QString, QString> kept;
};

Reading parse(const QByteArray& bytes);

// The file text QSettings (IniFormat) writes for these string values (keys may contain '/', meaning a group),
// with the kept values of a reading written back as they were, where values has no text for their key.
QByteArray write(const QMap<QString, QString>& values, const QMap<QString, QString>& kept = {});

// A key as QSettings looks it up: no leading, trailing or doubled '/'.
QString normalizedKey(const QString& key);

} // namespace velmo::IniText
