#include "app/ui/application_startup.h"
#include "family/log_export.h"
#include "family/orlune_identity.h"
#include "ft8/audio/temporary_wav_file.h"
#include "support/bundle_info.h"
#include "support/durable_files.h"
#include "support/file_panels.h"
#include "support/user_defaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <array>
#include <fcntl.h>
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

TEST(ApplicationStartup, RemovesOnlyThisApplicationsOwnStaleTemporaryFiles)
{
    QTemporaryDir dir;
    BundleInfo bundle;
    bundle.identifier = QString::fromLatin1(OrluneFamily::velmoBundleID);
    BundleInfo::registerMain(bundle);
    const QString appID = OrluneIdentity::current().appID;
    BundleInfo::clearMain();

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

    BundleInfo::registerMain(bundle);
    prepareApplication(defaults, {dir.filePath("family"), temporary, QString()});
    BundleInfo::clearMain();
    FilePanels::install(nullptr);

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
    prepareApplication(defaults, {dir.filePath("family"), dir.filePath("tmp"), QString()});
    FilePanels::install(nullptr);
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
        prepareApplication(defaults, {dir.filePath("family"), dir.filePath("tmp"), logbook});
        FilePanels::install(nullptr);
        if (held >= 0)
            ::close(held);

        for (const auto& c : cases) {
            if (c.path == otherUsers && !givenAway)
                continue;
            EXPECT_EQ(!QFile::exists(c.path), c.removed) << lockedElsewhere << " " << c.path.toStdString();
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
        EXPECT_EQ(StartupFolders::standard().temporaryFolder, dir.path()) << variable.constData();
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
