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

// Held by the export that builds `archivePath` from before the archive is listed to after it is unlisted: a
// lock (flock) on a file of the temporary folder named by the archive's UUID, which the process's end, a kill
// included, lets go. So a start tells an archive another running copy is still building (zip writes it under
// a name of its own and renames it at the very end) from one a killed export left.
class ArchiveLock
{
  public:
    explicit ArchiveLock(const QString& archivePath);
    ~ArchiveLock();
    ArchiveLock(const ArchiveLock&) = delete;
    ArchiveLock& operator=(const ArchiveLock&) = delete;
    // Removes the lock's file and lets the lock go (the destructor does it when nobody did).
    void release();

  private:
    QByteArray path_;
    int fd_ = -1;
};
// The lock's file for `archivePath` (empty when the name carries no UUID or there is no temporary folder).
QString archiveLockPath(const QString& archivePath);

// Archives being built are listed in the user defaults until they are moved into place or removed, so
// one left behind by a crash is found at the next start. The export's folder is the operator's, so
// nothing else in it is ever looked at.
inline const QString pendingArchivesKey = QStringLiteral("orlune.logExport.pendingArchives");
void rememberArchive(UserDefaults& defaults, const QString& archivePath);
void forgetArchive(UserDefaults& defaults, const QString& archivePath);
// The archives listed, as the user defaults hold them now.
QStringList pendingArchives(const UserDefaults& defaults);
// For each listed archive: while its export's lock is held, it is being built and stays listed; once no
// process holds it, the archive (a ".Orlune-Logs-<UUID>.zip" file of this user's) goes whatever its age, with
// the lock's file, and is forgotten. An archive listed by a build that took no lock goes once stale, and a
// listed path that is gone is forgotten. Answers how many files it removed.
int removeLeftoverArchives(UserDefaults& defaults);

} // namespace velmo::LogExport
