// User defaults over a fresh file for each fuzz input.
#pragma once

#include "fuzz_check.h"

#include "support/json_writer.h"
#include "support/user_defaults.h"

#include <QFile>
#include <QJsonObject>
#include <QMap>
#include <memory>

namespace velmo::fuzz
{

// Each input gets its own file name, so no cached settings of an earlier input can answer.
inline std::unique_ptr<UserDefaults> freshDefaults()
{
    static int counter = 0;
    const QString previous = scratchFolder() + QStringLiteral("/defaults-%1.ini").arg(counter);
    QFile::remove(previous);
    QFile::remove(previous + QStringLiteral(".write-lock")); // the writers' lock beside it
    ++counter;
    return std::make_unique<UserDefaults>(scratchFolder() + QStringLiteral("/defaults-%1.ini").arg(counter));
}

// Each member of a stored JSON object as written, by its name. Taken through the iterator and compared as
// text: Qt's lookup by name misses some names (one that starts with U+FEFF, some long ones with U+FFFD), and
// so does its comparison of values that hold such objects.
inline QByteArray asWritten(const QJsonValue& value)
{
    return writeJson(QJsonObject{{QStringLiteral("v"), value}});
}

inline QMap<QString, QByteArray> membersAsWritten(const QJsonObject& object)
{
    QMap<QString, QByteArray> members;
    for (auto it = object.begin(); it != object.end(); ++it)
        members.insert(it.key(), asWritten(it.value()));
    return members;
}

} // namespace velmo::fuzz
