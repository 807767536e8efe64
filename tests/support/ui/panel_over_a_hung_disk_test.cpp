// A file panel over a disk that hangs (the preload holds every open, stat and listing of a path while a gate
// file exists), in a process of its own (tests/common/panel_quit_main.cpp): the panel opens, what it says is
// true, and a quit ends the process while the disk still hangs.
#include "common/wait_until.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmo::panel_over_a_hung_disk_test
{
namespace
{

// Far more than a quit takes on a loaded machine; the disk never answers while the gate is there.
constexpr int promptEndMs = 10'000;

class Panel
{
  public:
    // The panel starts in `remembered`; every call on a path starting with `held` hangs.
    Panel(const QString& home, const QString& remembered, const QString& held, const QString& gate)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("LD_PRELOAD", VELMO_SLOW_SYNC);
        environment.insert("VELMO_HELD_PATH", held);
        environment.insert("VELMO_HELD_WHILE", gate);
        const QString asan = environment.value("ASAN_OPTIONS");
        environment.insert("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(VELMO_PANEL_QUIT, {remembered});
    }
    ~Panel()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    // Waits for a line starting with `start`; the line, or nothing.
    QString line(const QString& start)
    {
        QString found;
        test::waitUntil([&] {
            told_ += QString::fromUtf8(process_.readAll());
            for (const QString& each : told_.split(u'\n'))
                if (each.startsWith(start))
                    found = each;
            return !found.isEmpty() || process_.state() == QProcess::NotRunning;
        });
        return found;
    }
    void send(const QByteArray& command) { process_.write(command + '\n'); }
    // "quit" sent: whether the process ended, with status 0, within promptEndMs.
    bool quitsPromptly()
    {
        send("quit");
        return process_.waitForFinished(promptEndMs) && process_.exitStatus() == QProcess::NormalExit &&
               process_.exitCode() == 0;
    }
    QString told() const { return told_; }

  private:
    QProcess process_;
    QString told_;
};

struct Hung {
    const char* what;
    bool heldIsStartFolder; // the start folder hangs, else only the file chosen in it
    bool choose;            // the file is chosen before the quit
};

TEST(PanelOverAHungDisk, OpensAndQuitsWhileTheDiskHangs)
{
    for (const Hung& hung :
         {Hung{"the start folder hangs", true, false}, Hung{"the chosen file's stat hangs", false, true},
          Hung{"the panel lists a folder holding a file that hangs", false, false}}) {
        SCOPED_TRACE(hung.what);
        QTemporaryDir dir;
        const QString home = dir.filePath("home");
        const QString folder = dir.filePath("share");
        ASSERT_TRUE(QDir().mkpath(home));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + "/contacts.adi";
        const QString gate = dir.filePath("hung");
        for (const QString& path : {file, gate}) {
            QFile made(path);
            ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        }
        Panel panel(home, folder, hung.heldIsStartFolder ? folder : file, gate);

        const QString shown = panel.line("shown ");
        ASSERT_FALSE(shown.isEmpty()) << "no panel opened: " << panel.told().toStdString();
        if (hung.heldIsStartFolder) {
            // The home folder, and the panel says why.
            EXPECT_TRUE(shown.startsWith("shown " + QDir(home).absolutePath() +
                                         " | The folder of the file chosen "
                                         "last, "))
                << shown.toStdString();
            EXPECT_TRUE(
                shown.contains("did not answer within half a second, so this panel opened in the home "
                               "folder."));
        } else {
            EXPECT_EQ(shown, "shown " + QDir(folder).absolutePath() + " | ");
            // The toolkit's reader is in the folder, held by the file.
            EXPECT_FALSE(panel.line("held " + file).isEmpty());
        }
        if (hung.choose) {
            panel.send("choose contacts.adi");
            const QString note = panel.line("note ");
            EXPECT_TRUE(note.startsWith("note Waiting for the disk of ")) << note.toStdString();
        }
        EXPECT_TRUE(panel.quitsPromptly()) << panel.told().toStdString();
        EXPECT_FALSE(panel.line("chosen ").isEmpty()) << "the panel's question is answered, with nothing";
        EXPECT_TRUE(QFile::exists(gate)) << "the disk still hung";
    }
}

} // namespace
} // namespace velmo::panel_over_a_hung_disk_test
