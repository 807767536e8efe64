#pragma once

#include "support/async_tool_process.h"
#include "support/user_defaults.h"

#include <QString>

namespace velmo::LogExport
{

// The tool request that zips the family "Logs" folder into `archivePath`, run from the family folder
// so that every entry starts with "Logs/". Symbolic links are stored as links, never followed.
ToolProcessRequest zipRequest(const QString& familyRoot, const QString& archivePath,
                              const QString& zipProgram = QStringLiteral("/usr/bin/zip"));

// A fresh name beside `destination` for the archive being built; zip would otherwise add to an
// existing archive instead of replacing it.
QString temporaryArchivePath(const QString& destination);

// Archives being built are listed in the user defaults until they are moved into place or removed, so
// one left behind by a crash is found at the next start. The export's folder is the operator's, so
// nothing else in it is ever looked at.
inline const QString pendingArchivesKey = QStringLiteral("orlune.logExport.pendingArchives");
void rememberArchive(UserDefaults& defaults, const QString& archivePath);
void forgetArchive(UserDefaults& defaults, const QString& archivePath);
// The archives listed, as the user defaults hold them now.
QStringList pendingArchives(const UserDefaults& defaults);
// Removes each listed archive that is still a stale ".Orlune-Logs-<UUID>.zip" file, and forgets every
// listed path that is gone. Answers how many files it removed.
int removeLeftoverArchives(UserDefaults& defaults);

} // namespace velmo::LogExport
