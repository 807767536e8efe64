#include "app/ui/application_startup.h"

#include "family/log_export.h"
#include "family/orlune_identity.h"
#include "family/orlune_store.h"
#include "family/ui/orlune_settings_view.h"
#include "logbook/file/local_logbook_store.h"
#include "logbook/file/logbook_write_lock.h"
#include "support/background_work.h"
#include "support/stale_files.h"
#include "support/temporary_files.h"
#include "support/ui/bounded_text_accessible.h"
#include "support/ui/copied_text.h"
#include "support/ui/dialog_file_panels.h"
#include "support/ui/focus_in_view.h"
#include "support/ui/press_by_action.h"
#include "support/ui/texts_read.h"

#include <QFile>
#include <QRegularExpression>

namespace velmo
{

namespace
{

QString escaped(std::string_view text)
{
    return QRegularExpression::escape(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

// Our temporary names: a listed prefix, a UUID and the extension.
QRegularExpression temporaryNames()
{
    QStringList prefixes;
    for (const std::string_view prefix : TemporaryFiles::namePrefixes)
        prefixes.append(escaped(prefix));
    return QRegularExpression(
        QStringLiteral("^(%1)%2%3$")
            .arg(prefixes.join('|'), uuidNamePattern, escaped(TemporaryFiles::extension)));
}

} // namespace

StartupFolders StartupFolders::standard()
{
    std::error_code error;
    const std::filesystem::path temporary = TemporaryFiles::folder(error);
    return {OrluneStore::rootURL(), error ? QString() : QFile::decodeName(temporary.c_str()),
            LocalLogbookStore::defaultFilePath()};
}

void installProcessHooks()
{
    keepFocusInView();
    installBoundedTextAccessibility();
    keepCopiesAsShown();
    installPressByActionTakesFocus();
    OrluneSettingsView::installWindowRole();
    // Last: it stands before the others, noting each read of what they give.
    noteTextsRead();
    keepToolkitSettingsOffDisk();
}

void prepareApplication(UserDefaults& defaults, const StartupFolders& folders)
{
    installProcessHooks();
    FilePanels::install(std::make_shared<DialogFilePanels>(defaults));

    OrluneStore::removeStaleTemporaries(OrluneIdentity::current(), folders.familyRoot);
    if (!folders.temporaryFolder.isEmpty())
        removeStaleFiles(folders.temporaryFolder, temporaryNames());
    defaults.removeLeftoverTemporaries();
    if (!folders.logbookFile.isEmpty())
        LogbookWriteLock::removeLeftoverTemporaries(folders.logbookFile);
    LogExport::removeLeftoverArchives(defaults);
}

void finishApplication(std::chrono::milliseconds grace)
{
    if (!BackgroundWork::waitForAll(grace))
        qWarning("Quitting with %d background job(s) still running", BackgroundWork::unfinishedCount());
}

} // namespace velmo
