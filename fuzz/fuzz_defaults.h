// User defaults over a fresh file for each fuzz input.
#pragma once

#include "fuzz_check.h"

#include "support/user_defaults.h"

#include <QFile>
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

} // namespace velmo::fuzz
