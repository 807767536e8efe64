#include "family/log_export.h"

#include "support/uuid.h"

#include <QDir>
#include <QFileInfo>

namespace velmo::LogExport
{

ToolProcessRequest zipRequest(const QString& familyRoot, const QString& archivePath,
                              const QString& zipProgram)
{
    ToolProcessRequest request;
    request.executable = zipProgram;
    request.arguments = {"-r", "-q", "-y", QFileInfo(archivePath).absoluteFilePath(), "Logs"};
    request.environment = AsyncToolProcess::currentEnvironment();
    request.workingDirectory = familyRoot;
    return request;
}

QString temporaryArchivePath(const QString& destination)
{
    const QFileInfo info(destination);
    return info.absolutePath() + "/.Orlune-Logs-" + newUUIDText() + ".zip";
}

} // namespace velmo::LogExport
