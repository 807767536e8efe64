#pragma once
// A window's files in a folder of one test's own: the logbook and presets other tests of the same program
// fill stay out of it.

#include "support/app_paths.h"
#include "support/user_defaults.h"

#include <QTemporaryDir>

namespace velmo::test
{

struct OwnFiles {
    OwnFiles() { AppPaths::setApplicationSupportRoot(dir.filePath("support")); }
    ~OwnFiles() { AppPaths::setApplicationSupportRoot({}); }
    OwnFiles(const OwnFiles&) = delete;
    OwnFiles& operator=(const OwnFiles&) = delete;
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("defaults.ini")};
};

} // namespace velmo::test
