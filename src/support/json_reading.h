// Reading JSON text so that every string comes back as it was written.
#pragma once

#include <QByteArray>
#include <QJsonDocument>

namespace velmo
{

// Qt's JSON reader gives a string (a member name or a value) that starts with U+FEFF back without it when
// the character stands in the text as raw UTF-8, though it keeps one written as an escape, and value() then
// no longer finds the member by its name. Every U+FEFF after the first byte is therefore read as its escape;
// one at the very start stays the byte-order mark the reader skips. Outside a string the character is an
// error either way.
QJsonDocument readJson(const QByteArray& utf8, QJsonParseError* error = nullptr);

} // namespace velmo
