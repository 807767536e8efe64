#include "app/ui/application_startup.h"

#include "family/log_export.h"
#include "family/orlune_identity.h"
#include "family/orlune_store.h"
#include "ft8/scan/residual_wav_file.h"
#include "support/stale_files.h"
#include "support/ui/dialog_file_panels.h"

#include <QDir>
#include <QRegularExpression>

namespace velmo
{

StartupFolders StartupFolders::standard()
{
    return {OrluneStore::rootURL(), QDir::tempPath()};
}

void prepareApplication(UserDefaults& defaults, const StartupFolders& folders)
{
    FilePanels::install(std::make_shared<DialogFilePanels>());

    OrluneStore::removeStaleTemporaries(OrluneIdentity::current(), folders.familyRoot);
    const QRegularExpression residual(
        QStringLiteral("^%1%2\\.wav$")
            .arg(QRegularExpression::escape(ResidualWAVFile::namePrefix), uuidNamePattern));
    removeStaleFiles(folders.temporaryFolder, residual);
    LogExport::removeLeftoverArchives(defaults);
}

} // namespace velmo
