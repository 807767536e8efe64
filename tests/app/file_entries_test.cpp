// Every entry that reads a file the operator chose refuses what is not a regular file at once, without
// ever waiting on it.
#include "cat/report/cat_report_file_loader.h"
#include "ft8/audio/wav_signal_analyzer.h"
#include "logbook/logbook_file_reads.h"
#include "station/station_presets.h"
#include "support/chosen_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmo;

namespace
{

// One file-reading entry under test: a name for failure messages and a probe that calls the entry
// on a path.
struct FileEntry {
    const char* name;
    // True when the entry refused the path.
    std::function<bool(const QString&)> refuses;
};

// Built once on the first call; each probe checks for its entry's own refusal, so any other
// failure counts as having read the file.
const std::vector<FileEntry>& fileEntries()
{
    static const std::vector<FileEntry> table{
        {"chosen file",
         [](const QString& path) {
             // The 1000-byte limit plays no part here; only a notRegularFile error counts as
             // refusing the path.
             const auto read = readChosenFile(path, 1000);
             return std::holds_alternative<ChosenFileFailure>(read) &&
                    std::get<ChosenFileFailure>(read).error == ChosenFileError::notRegularFile;
         }},
        {"preset import",
         [](const QString& path) {
             // Any result holding the QString alternative counts as a refusal.
             return std::holds_alternative<QString>(StationPresets::readArchiveFile(path));
         }},
        {"CAT report",
         [](const QString& path) {
             const auto loaded = CATReportFileLoader::load(path);
             return std::holds_alternative<CATReportFileError>(loaded) &&
                    std::get<CATReportFileError>(loaded) == CATReportFileError::unreadable;
         }},
        {"ADI preview",
         [](const QString& path) {
             // The ADI and ADX previews refuse with a failure text, which must match exactly.
             return LogbookFileReads::readADIFPreview(path, ADIFExportFormat::adi).failure ==
                    u"Could not read ADI file. No contacts were imported.";
         }},
        {"ADX preview",
         [](const QString& path) {
             return LogbookFileReads::readADIFPreview(path, ADIFExportFormat::adx).failure ==
                    u"Could not read ADX file. No contacts were imported.";
         }},
        {"JSON backup preview",
         [](const QString& path) { return !LogbookFileReads::readBackupPreview(path).has_value(); }},
        {"WAV file",
         [](const QString& path) {
             // A normal return means the WAV was read; only a notWAV failure counts as a refusal.
             try {
                 WAVSignalAnalyzer::analyze(path.toStdString());
             } catch (const WAVAnalysisFailure& failure) {
                 return failure.error() == WAVAnalysisError::notWAV;
             }
             return false;
         }},
    };
    return table;
}

TEST(FileEntries, EveryEntryRefusesWhatIsNotARegularFileAtOnce)
{
    QTemporaryDir dir;
    // Four kinds of non-regular path: a FIFO, a symbolic link to it, a folder with a .json name,
    // and a device; a plain read of the FIFO would block until a writer came.
    const QString fifo = dir.filePath("pipe.json");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir.filePath("link.json");
    ASSERT_TRUE(QFile::link(fifo, link));
    const QString folder = dir.filePath("folder.json");
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::vector<std::pair<const char*, QString>> kinds{
        {"FIFO", fifo}, {"link to a FIFO", link}, {"folder", folder}, {"device", "/dev/zero"}};

    for (const FileEntry& entry : fileEntries()) {
        for (const auto& [kind, path] : kinds) {
            // Each probe runs on its own thread so a reader blocked on the FIFO can be timed out
            // instead of hanging the whole test.
            auto refused = std::async(std::launch::async, entry.refuses, path);
            if (refused.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
                // Let a reader stuck on the FIFO go before failing.
                const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0)
                    ::close(writer);
                ADD_FAILURE() << entry.name << " waited on a " << kind;
                // A future from std::async would block in its destructor anyway, so the stuck
                // probe is waited for here before the next kind is tried.
                refused.wait();
                continue;
            }
            EXPECT_TRUE(refused.get()) << entry.name << " read a " << kind;
        }
    }
}

TEST(FileEntries, ChosenFileRefusesAnOversizeFileBeforeReadingIt)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("big.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1001, 'x'));
    file.close();
    // 1001 bytes against a 1000-byte limit is refused as tooLarge; the same file reads whole with
    // a limit of 1001, so a file exactly at the limit passes.
    EXPECT_EQ(readChosenFile(file.fileName(), 1000),
              (std::variant<QByteArray, ChosenFileFailure>(ChosenFileFailure{ChosenFileError::tooLarge})));
    EXPECT_EQ(std::get<QByteArray>(readChosenFile(file.fileName(), 1001)).size(), 1001);
    // A missing path is refused as unreadable, not tooLarge, and its failure still carries a
    // description.
    const auto missing = readChosenFile(dir.filePath("missing"), 10);
    EXPECT_EQ(std::get<ChosenFileFailure>(missing).error, ChosenFileError::unreadable);
    EXPECT_FALSE(std::get<ChosenFileFailure>(missing).description().isEmpty());
}

} // namespace
