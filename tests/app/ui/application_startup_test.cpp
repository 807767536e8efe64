#include "app/ui/application_startup.h"
#include "common/queue_blocker.h"
#include "common/wait_until.h"
#include "family/log_export.h"
#include "family/orlune_identity.h"
#include "ft8/audio/temporary_wav_file.h"
#include "logbook/file/logbook_write_lock.h"
#include "logbook/logbook_queue.h"
#include "support/bundle_info.h"
#include "support/durable_files.h"
#include "support/settings_writes.h"
#include "support/stale_file_sweeps.h"
#include "support/user_defaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <array>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

using namespace velmo;

namespace
{

const QString kStaleUUID = "0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9";

// A file last modified `hoursAgo` hours ago.
void makeAgedFile(const QString& path, int hoursAgo)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
    file.flush(); // or the write on close would count as the last change
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600 * hoursAgo),
                                 QFileDevice::FileModificationTime));
}

// The sweeps of a start, waited for: each lists on a thread of its own and removes on its queue.
void sweep(UserDefaults& defaults, const StartupFolders& folders)
{
    std::promise<void> ended;
    sweepStaleFiles(defaults, folders, [&ended] { ended.set_value(); });
    ASSERT_EQ(ended.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
}

// This application's identity, as main() registers it.
class RegisteredBundle
{
  public:
    RegisteredBundle()
    {
        BundleInfo bundle;
        bundle.identifier = QString::fromLatin1(OrluneFamily::velmoBundleID);
        BundleInfo::registerMain(bundle);
    }
    ~RegisteredBundle() { BundleInfo::clearMain(); }
    RegisteredBundle(const RegisteredBundle&) = delete;
    RegisteredBundle& operator=(const RegisteredBundle&) = delete;
};

TEST(ApplicationStartup, RemovesOnlyThisApplicationsOwnStaleTemporaryFiles)
{
    QTemporaryDir dir;
    const RegisteredBundle registered;
    const QString appID = OrluneIdentity::current().appID;

    const QString settings = dir.filePath("family/Settings");
    const QString temporary = dir.filePath("tmp");
    const QString exports = dir.filePath("exports");
    for (const QString& folder : {settings, temporary, exports})
        ASSERT_TRUE(QDir().mkpath(folder));

    struct Case {
        QString path;
        int hoursAgo;
        bool removed;
    };
    const std::vector<Case> cases{
        {settings + "/" + appID + ".json.tmp-" + kStaleUUID, 2, true},
        {settings + "/" + appID + ".json.tmp-" + kStaleUUID.toLower(), 0,
         false}, // young: maybe still being written
        {settings + "/" + appID + ".json", 2, false},
        {settings + "/ombra-radio.json.tmp-" + kStaleUUID, 2, false}, // another member's
        {settings + "/" + appID + ".json.tmp-" + kStaleUUID + ".bak", 2, false},
        {DurableFiles::temporaryPathFor(settings + "/" + appID + ".json"), 2, true},
        {DurableFiles::temporaryPathFor(settings + "/" + appID + ".json"), 0, false}, // young
        {DurableFiles::temporaryPathFor(settings + "/ombra-radio.json"), 2, false},   // another member's
        {temporary + "/velmo-ft8-residual-" + kStaleUUID + ".wav", 2, true},
        {temporary + "/velmo-receive-" + kStaleUUID + ".wav", 2, true},
        {temporary + "/velmo-receive-lead-" + kStaleUUID + ".wav", 2, true},
        {temporary + "/velmo-receive-tail-" + kStaleUUID + ".wav", 2, true},
        {temporary + "/velmo-ft4-edge-" + kStaleUUID + ".wav", 2, true},
        {temporary + "/velmo-receive-" + kStaleUUID.toLower() + ".wav", 0, false}, // young: a decode running
        {temporary + "/velmo-ft8-residual-" + kStaleUUID + ".wav.keep", 2, false},
        {temporary + "/velmo-ft8-residual-notauuid.wav", 2, false},
        {temporary + "/other-" + kStaleUUID + ".wav", 2, false},
        {exports + "/.Orlune-Logs-" + kStaleUUID + ".zip", 2, true},
        {exports + "/.Orlune-Logs-" + QString(kStaleUUID).replace('0', '1') + ".zip", 2,
         false},                                  // never recorded
        {exports + "/Orlune-Logs.zip", 2, false}, // recorded, but not one of our names
    };
    for (const Case& c : cases)
        makeAgedFile(c.path, c.hoursAgo);
    // A link under a matching name is never followed nor removed.
    const QString link = temporary + "/velmo-ft8-residual-" + QString(kStaleUUID).replace('F', 'E') + ".wav";
    ASSERT_TRUE(QFile::link(exports + "/Orlune-Logs.zip", link));

    UserDefaults defaults(dir.filePath("defaults.ini"));
    LogExport::rememberArchive(defaults, exports + "/.Orlune-Logs-" + kStaleUUID + ".zip");
    LogExport::rememberArchive(defaults, exports + "/Orlune-Logs.zip");
    LogExport::rememberArchive(defaults, exports + "/.Orlune-Logs-gone.zip");

    sweep(defaults, {dir.filePath("family"), temporary, QString()});

    for (const Case& c : cases)
        EXPECT_EQ(!QFile::exists(c.path), c.removed) << c.path.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_FALSE(defaults.contains(LogExport::pendingArchivesKey));
}

// With no log archive listed, start-up takes no settings lock: a file another program is rewriting in place
// would keep the window from showing until the lock's wait ended.
TEST(ApplicationStartup, NoArchiveListedTakesNoSettingsLock)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("defaults.ini"));
    ASSERT_FALSE(defaults.setString("digitalOwnCall", "K1OLD"));
    const QString lock = defaults.filePath() + ".write-lock";
    ASSERT_TRUE(QFile::remove(lock));
    sweep(defaults, {dir.filePath("family"), dir.filePath("tmp"), QString()});
    EXPECT_FALSE(QFile::exists(lock));
}

// What a write of the logbook killed mid-way left goes at the next start, however young, unless another copy
// of the program holds the logbook's write lock (its write may be under way): then only what stood an hour.
// Never another file's temporaries, nor another user's file of the same name.
TEST(ApplicationStartup, RemovesTheTemporariesOfKilledLogbookWrites)
{
    for (const bool lockedElsewhere : {false, true}) {
        QTemporaryDir dir;
        const QString logbook = dir.filePath("data/logbook-v1.json");
        ASSERT_TRUE(QDir().mkpath(dir.filePath("data")));
        const QString otherUsers = DurableFiles::temporaryPathFor(logbook);
        const struct {
            QString path;
            int hoursAgo;
            bool removed;
        } cases[] = {
            {DurableFiles::temporaryPathFor(logbook), 0, !lockedElsewhere},
            {DurableFiles::temporaryPathFor(logbook), 2, true},
            {logbook + ".tmp-" + kStaleUUID, 0, !lockedElsewhere}, // an earlier build's name
            {logbook + ".tmp-a1B2c3", 2, true},
            {logbook, 2, false},
            {DurableFiles::temporaryPathFor(dir.filePath("data/other.json")), 2, false},
            {dir.filePath("data/other.json.tmp-") + kStaleUUID, 2, false},
            {otherUsers, 2, false},
        };
        for (const auto& c : cases)
            makeAgedFile(c.path, c.hoursAgo);
        // Only root can give a file away; elsewhere that case is not made.
        const bool givenAway =
            ::chown(QFile::encodeName(otherUsers).constData(), ::geteuid() + 1, ::getegid()) == 0;
        int held = -1;
        if (lockedElsewhere) {
            held =
                ::open(QFile::encodeName(logbook + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        }

        UserDefaults defaults(dir.filePath("defaults.ini"));
        sweep(defaults, {dir.filePath("family"), dir.filePath("tmp"), logbook});
        if (held >= 0)
            ::close(held);

        for (const auto& c : cases) {
            if (c.path == otherUsers && !givenAway)
                continue;
            EXPECT_EQ(!QFile::exists(c.path), c.removed) << lockedElsewhere << " " << c.path.toStdString();
        }
    }
}

// A sweep lists its folder wherever it may, but removes on the queue of the writes that make such files:
// a write of ours waiting there (here on a disk that hung for two hours, its temporary as old) still puts its
// file in place, and the sweep takes only what is left after it. A quit meanwhile leaves the rest for the
// next start.
TEST(ApplicationStartup, ASweepRemovesBehindTheWritesOfItsQueue)
{
    const RegisteredBundle registered;
    const QString appID = OrluneIdentity::current().appID;
    for (const bool logbookFolder : {false, true}) {
        for (const bool quitMeanwhile : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "logbook " << logbookFolder << ", quit " << quitMeanwhile);
            QTemporaryDir dir;
            ASSERT_TRUE(QDir().mkpath(dir.filePath("family/Settings")));
            const QString logbook = dir.filePath("logbook-v1.json");
            const QString target =
                logbookFolder ? logbook : dir.filePath("family/Settings/" + appID + ".json");
            const QString filling = DurableFiles::temporaryPathFor(target);
            const QString left = DurableFiles::temporaryPathFor(target);
            makeAgedFile(filling, 2);
            makeAgedFile(left, 2);
            SerialQueue& queue = logbookFolder ? logbookQueue(logbook) : settingsWriteQueue();

            auto blocker = std::make_unique<test::QueueBlocker>(queue);
            std::atomic<bool> placed = false;
            queue.async([&] {
                std::optional<LogbookWriteLock> lock;
                if (logbookFolder)
                    lock.emplace(logbook);
                placed = std::rename(QFile::encodeName(filling).constData(),
                                     QFile::encodeName(target).constData()) == 0;
            });
            const quint64 queued = queue.queuedSoFar();
            UserDefaults defaults(dir.filePath("defaults.ini"));
            std::promise<void> ended;
            sweepStaleFiles(defaults, {dir.filePath("family"), dir.filePath("tmp"), logbook},
                            [&ended] { ended.set_value(); });
            // Listed: the removal waits behind the write.
            ASSERT_TRUE(
                test::waitUntil([&] { return queue.queuedSoFar() > queued || !QFile::exists(filling); }));
            EXPECT_TRUE(QFile::exists(filling));
            if (quitMeanwhile)
                stopStaleFileSweeps();
            blocker.reset();
            ASSERT_EQ(ended.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
            EXPECT_TRUE(placed);
            EXPECT_TRUE(QFile::exists(target));
            EXPECT_EQ(QFile::exists(left), quitMeanwhile);
        }
    }
}

// The sweep looks where the audio files are made, whichever of the variables names the folder.
TEST(ApplicationStartup, SweepsTheFolderTheTemporaryAudioIsMadeIn)
{
    QTemporaryDir dir;
    const QByteArray savedTMPDIR = qgetenv("TMPDIR");
    const bool hadTMPDIR = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray savedTMP = qgetenv("TMP");
    const bool hadTMP = qEnvironmentVariableIsSet("TMP");
    for (const QByteArray& variable : {QByteArray("TMPDIR"), QByteArray("TMP")}) {
        qunsetenv("TMPDIR");
        qunsetenv("TMP");
        qputenv(variable.constData(), QFile::encodeName(dir.path()));
        const std::array<std::uint8_t, 4> bytes{'R', 'I', 'F', 'F'};
        const std::optional<TemporaryWAVFile> made = TemporaryWAVFile::create(bytes);
        ASSERT_TRUE(made) << variable.constData();
        EXPECT_EQ(StartupFolders::systemTemporaryFolder(), dir.path()) << variable.constData();
        EXPECT_EQ(QFileInfo(QFile::decodeName(made->path().c_str())).absolutePath(), dir.path())
            << variable.constData();
    }
    qunsetenv("TMPDIR");
    qunsetenv("TMP");
    if (hadTMPDIR)
        qputenv("TMPDIR", savedTMPDIR);
    if (hadTMP)
        qputenv("TMP", savedTMP);
}

} // namespace
