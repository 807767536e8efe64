// The real program started while a folder hangs (the preload holds every open, stat and listing of it): the
// folders it only tidies never hold back its window, and a termination signal ends it at once, also while
// the start itself waits on the disk.
#include "common/peer_signal.h"
#include "common/wait_until.h"
#include "family/orlune_identity.h"
#include "support/durable_files.h"
#include "support/user_defaults.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>

namespace velmo::start_over_a_hung_folder_test
{
namespace
{

// Far more than a start takes on a loaded machine, far less than a wait on the hung folder.
constexpr qint64 promptEndMs = 10'000;

void makeAgedFile(const QString& path, int hoursAgo)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
    file.close();
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(::time(nullptr) - 3600 * hoursAgo), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// A home of the program's own: settings it has nothing to change in, the family "Settings" folder and the
// logbook's folder, each holding a stale temporary of this program's.
class Home
{
  public:
    QTemporaryDir dir;
    QString settingsFile = dir.filePath("config/Velmo Varovoz/user-defaults.ini");
    QString familyFolder = dir.filePath("data/Orlune/Settings");
    QString logbookFolder = dir.filePath("data/Velmo Varovoz");
    QString logbookFile = logbookFolder + "/logbook-v1.json";
    QString gate = dir.filePath("hung");

    Home()
    {
        {
            UserDefaults defaults(settingsFile);
            EXPECT_EQ(defaults.setString("velmoConnectionSettings.migratedLegacy", "true"), std::nullopt);
        }
        // Long unchanged, so the program believes the file at once.
        const timespec times[2] = {{0, UTIME_OMIT}, {time_t(::time(nullptr) - 3600), 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(settingsFile).constData(), times, 0), 0);
        EXPECT_TRUE(QDir().mkpath(familyFolder));
        EXPECT_TRUE(QDir().mkpath(logbookFolder));
        makeAgedFile(familyLeftover(), 2);
        makeAgedFile(logbookLeftover(), 2);
        QFile(gate).open(QIODevice::WriteOnly);
    }

    QString familyLeftover() const { return familyLeftover_; }
    QString logbookLeftover() const { return logbookLeftover_; }

  private:
    QString familyLeftover_ = DurableFiles::temporaryPathFor(familyFolder + '/' + ownAppID() + ".json");
    QString logbookLeftover_ = DurableFiles::temporaryPathFor(logbookFile);

    static QString ownAppID()
    {
        BundleInfo bundle;
        bundle.identifier = QString::fromLatin1(OrluneFamily::velmoBundleID);
        return OrluneIdentity::current(bundle).appID;
    }
};

// The program, offscreen, with `held` (a path's start) hanging while the home's gate file exists. Its first
// window shown is told by the toolkit's own painting log: the first flush of the main window's pixels.
class Program
{
  public:
    Program(const Home& home, const QString& held)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.dir.path());
        environment.insert("XDG_CONFIG_HOME", home.dir.filePath("config"));
        environment.insert("XDG_DATA_HOME", home.dir.filePath("data"));
        environment.insert("XDG_CACHE_HOME", home.dir.filePath("cache"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("QT_LOGGING_RULES", "qt.widgets.painting=true");
        environment.insert("LD_PRELOAD", VELMO_SLOW_SYNC);
        environment.insert("VELMO_HELD_PATH", held);
        environment.insert("VELMO_HELD_WHILE", home.gate);
        const QString asan = environment.value("ASAN_OPTIONS");
        environment.insert("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(VELMO_APP_BINARY, {});
        started_.start();
    }
    ~Program()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    bool says(const QByteArray& text)
    {
        told_ += process_.readAll();
        return told_.contains(text);
    }
    bool windowShown() { return says("Flushing QRegion") && told_.contains("of velmo::MainWindow("); }
    qint64 sinceStart() const { return started_.elapsed(); }
    // Sends SIGTERM; answers how long the process took to end (-1: not within promptEndMs).
    qint64 terminate()
    {
        QElapsedTimer ending;
        ending.start();
        if (!test::signalPeer(process_, SIGTERM))
            return -1;
        return process_.waitForFinished(int(promptEndMs)) ? ending.elapsed() : -1;
    }
    const QProcess& process() const { return process_; }

  private:
    QProcess process_;
    QElapsedTimer started_;
    QByteArray told_;
};

// The window shows while a folder the start only tidies hangs; the tidying waits for the folder, and is done
// once it answers.
TEST(StartOverAHungFolder, TheWindowShowsWhileAFolderItTidiesHangs)
{
    for (const bool family : {true, false}) {
        SCOPED_TRACE(family ? "family folder" : "logbook folder");
        Home home;
        const QString folder = family ? home.familyFolder : home.logbookFolder;
        const QString leftover = family ? home.familyLeftover() : home.logbookLeftover();
        Program program(home, folder);
        ASSERT_TRUE(test::waitUntil([&] { return program.says("held " + QFile::encodeName(folder)); }));
        ASSERT_TRUE(test::waitUntil(
            [&] { return program.windowShown() || program.process().state() == QProcess::NotRunning; }));
        EXPECT_EQ(program.process().state(), QProcess::Running);
        EXPECT_TRUE(QFile::exists(leftover));
        ASSERT_TRUE(QFile::remove(home.gate));
        EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(leftover); }));
        EXPECT_GE(program.terminate(), 0);
        EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.process().exitCode(), 0);
    }
}

// A termination signal 1.5 s into a start ends it at once with status 0, whatever the start waits on: a
// folder it only tidies (the window shows meanwhile), the settings file's own read before the window, or the
// logbook's read after it (a read is cut off; only writes are waited for).
TEST(StartOverAHungFolder, ATerminationSignalEndsAStartThatWaitsOnTheDisk)
{
    const struct {
        const char* name;
        QString Home::*held;
        bool sweepHeld; // the family folder's sweep never reached its removal
    } cases[] = {
        {"the family folder hangs", &Home::familyFolder, true},
        {"the settings file hangs", &Home::settingsFile, true},
        {"the logbook's read hangs", &Home::logbookFile, false},
    };
    for (const auto& hung : cases) {
        SCOPED_TRACE(hung.name);
        Home home;
        const QString held = home.*hung.held;
        const QByteArray before = [&] {
            QFile file(home.settingsFile);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        Program program(home, held);
        ASSERT_TRUE(test::waitUntil([&] { return program.says("held " + QFile::encodeName(held)); }));
        test::waitUntil([&] { return program.sinceStart() >= 1500; });
        ASSERT_EQ(program.process().state(), QProcess::Running);
        const qint64 ending = program.terminate();
        EXPECT_GE(ending, 0) << "still running " << promptEndMs << " ms after SIGTERM";
        EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.process().exitCode(), 0);
        if (hung.sweepHeld) {
            EXPECT_TRUE(QFile::exists(home.familyLeftover()));
        }
        // The settings file is as it was.
        QFile file(home.settingsFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
    }
}

} // namespace
} // namespace velmo::start_over_a_hung_folder_test
