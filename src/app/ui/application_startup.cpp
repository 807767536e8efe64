#include "app/ui/application_startup.h"

#include "family/log_export.h"
#include "family/orlune_identity.h"
#include "family/orlune_store.h"
#include "logbook/file/local_logbook_store.h"
#include "logbook/file/logbook_write_lock.h"
#include "logbook/logbook_queue.h"
#include "support/background_work.h"
#include "support/durable_files.h"
#include "support/file_write_queues.h"
#include "support/process_end.h"
#include "support/settings_writes.h"
#include "support/stale_file_sweeps.h"
#include "support/stale_files.h"
#include "support/temporary_files.h"
#include "support/ui/dialog_file_panels.h"
#include "support/ui/qt_hooks.h"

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
    return {OrluneStore::rootURL(), std::nullopt, LocalLogbookStore::defaultFilePath()};
}

QString StartupFolders::systemTemporaryFolder()
{
    std::error_code error;
    const std::filesystem::path temporary = TemporaryFiles::folder(error);
    return error ? QString() : QFile::decodeName(temporary.c_str());
}

void installProcessHooks()
{
    QtHooks::install();
}

void prepareApplication(UserDefaults& defaults)
{
    installProcessHooks();
    FilePanels::install(std::make_shared<DialogFilePanels>(defaults));
}

void sweepStaleFiles(UserDefaults& defaults, const StartupFolders& folders, std::function<void()> finished)
{
    std::vector<StaleFileSweep> sweeps;
    const OrluneIdentity identity = OrluneIdentity::current();
    // The family snapshot, the settings file and the log archives' list are written on the settings queue.
    sweeps.push_back(
        {[identity, root = folders.familyRoot] { return OrluneStore::ownTemporaries(identity, root); },
         [identity](const QStringList& found) { OrluneStore::removeStaleTemporaries(identity, found); },
         &settingsWriteQueue()});
    sweeps.push_back({[&defaults] { return defaults.temporaries(); },
                      [&defaults](const QStringList& found) { defaults.removeLeftoverTemporaries(found); },
                      &settingsWriteQueue()});
    // Listed in the settings, not in a folder: an export cut off by a crash left its archive there.
    sweeps.push_back({[&defaults] { return LogExport::pendingArchives(defaults); },
                      [&defaults](const QStringList&) { LogExport::removeLeftoverArchives(defaults); },
                      &settingsWriteQueue()});
    // What writes into folders the operator chose left when a kill cut them short, found by the notes those
    // writes hold while they run; removed in turn with the chosen files' writes.
    sweeps.push_back({[] { return DurableFiles::chosenWriteLeftovers(); },
                      [](const QStringList& found) { DurableFiles::removeChosenWriteLeftovers(found); },
                      &chosenFileQueue()});
    // No queue makes the audio files: each is young while in use, and only old ones go.
    sweeps.push_back({[folder = folders.temporaryFolder] {
                          const QString where = folder.value_or(StartupFolders::systemTemporaryFolder());
                          return where.isEmpty() ? QStringList() : filesNamed(where, temporaryNames());
                      },
                      [](const QStringList& found) { removeStaleFiles(found, temporaryNames()); }, nullptr});
    if (!folders.logbookFile.isEmpty()) {
        sweeps.push_back({[file = folders.logbookFile] { return LogbookWriteLock::temporariesOf(file); },
                          [file = folders.logbookFile](const QStringList& found) {
                              LogbookWriteLock::removeLeftoverTemporaries(file, found);
                          },
                          &logbookQueue(folders.logbookFile)});
    }
    startStaleFileSweeps(std::move(sweeps), std::move(finished));
}

void finishApplication(std::chrono::milliseconds grace)
{
    noteEventLoopEnded();
    stopStaleFileSweeps();
    // While the application object still takes their answers: every write asked for, however slow the disk.
    BackgroundWork::waitForWrites();
    // Counted from the quit, not from here: every computation was told to stop then, and the windows' close
    // in between must not lengthen the end.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(processEndBegan() + grace -
                                                                            std::chrono::steady_clock::now());
    if (!BackgroundWork::waitForAll(std::max(left, std::chrono::milliseconds(0))))
        qWarning("Quitting with %d background job(s) still running", BackgroundWork::unfinishedCount());
}

} // namespace velmo
