#pragma once

#include "support/async_tool_process.h"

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

} // namespace velmo::LogExport
