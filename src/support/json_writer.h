#pragma once

#include <QByteArray>
#include <QJsonValue>

namespace velmo
{

struct JsonWriteOptions {
    // Pretty: two-space indent, one member per line, "key" : value.
    bool pretty = false;
    // Writes "/" as "\/", as macOS's default JSON encoder does; checksummed and stored forms
    // that were specified with that encoder need it.
    bool escapeSlashes = false;
};

// Writes JSON byte for byte the same on every run: object keys sorted by UTF-16 code unit, numbers
// that hold an integral value written without a fraction, UTF-8 text with only the required escapes.
QByteArray writeJson(const QJsonValue& value, const JsonWriteOptions& options = {});

} // namespace velmo
