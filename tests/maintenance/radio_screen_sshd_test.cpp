// The live view through the real ssh client to a loopback sshd that logs root in with a generated key
// and runs the real screen-stream script, with strict host-key checking on.
#include "maintenance_fixtures.h"
#include "radio_screen_fixture.h"

#include <QDirIterator>
#include <QProcess>

#include "common/peer_signal.h"
#include "common/wait_until.h"
#include <sys/stat.h>

using namespace velmo;
using namespace velmo::testing;

namespace
{

// sshd on a free loopback port with a host key and an authorized user key made here. The client side is
// a small ssh wrapper that adds a configuration naming the port, the user key and a known-hosts file;
// the command line the stream gives it stays as it is.
class RadioSSHD
{
  public:
    explicit RadioSSHD(const QString& framebuffer, bool hostKnown = true)
        : port_(velmo::test::freeLoopbackPort())
    {
        ::mkdir("/run/sshd", 0755); // privilege separation folder, needed when run as root
        if (!keygen("hostkey") || !keygen("userkey"))
            return;
        writeAll(path("authorized_keys"), readAll(path("userkey.pub")));
        writeAll(path("known_hosts"),
                 hostKnown ? "[127.0.0.1]:" + QByteArray::number(port_) + " " + readAll(path("hostkey.pub"))
                           : "");
        writeAll(path("sshd_config"),
                 QStringLiteral("ListenAddress 127.0.0.1\nPort %1\nHostKey %2\nPidFile %3\n"
                                "UsePAM no\nStrictModes no\nAuthorizedKeysFile %4\n"
                                "PasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                                "PermitRootLogin prohibit-password\nSetEnv %5=%6\n")
                     .arg(port_)
                     .arg(path("hostkey"), path("sshd.pid"), path("authorized_keys"), framebufferVariable,
                          framebuffer)
                     .toUtf8());
        writeAll(path("ssh_config"),
                 QStringLiteral("Host *\n  Port %1\n  IdentityFile %2\n  IdentitiesOnly yes\n"
                                "  UserKnownHostsFile %3\n  GlobalKnownHostsFile /dev/null\n"
                                "  LogLevel ERROR\n")
                     .arg(port_)
                     .arg(path("userkey"), path("known_hosts"))
                     .toUtf8());
        writeAll(path("ssh"),
                 "#!/bin/sh\nexec /usr/bin/ssh -F '" + path("ssh_config").toUtf8() + "' \"$@\"\n");
        QFile::setPermissions(path("ssh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        sshd_.setProgram("/usr/sbin/sshd");
        sshd_.setArguments({"-D", "-e", "-f", path("sshd_config")});
        sshd_.setStandardOutputFile(path("sshd.log"));
        sshd_.setStandardErrorFile(path("sshd.log"));
        sshd_.start();
        if (!sshd_.waitForStarted())
            return;
        // Ready once it answers with its greeting.
        running_ = test::waitUntil([&] {
            QProcess probe;
            probe.start("/usr/bin/nc", {"-w", "1", "127.0.0.1", QString::number(port_)});
            probe.closeWriteChannel();
            probe.waitForFinished(2000);
            return probe.readAllStandardOutput().startsWith("SSH-2.0-");
        });
    }
    ~RadioSSHD()
    {
        if (sshd_.state() != QProcess::NotRunning) {
            test::signalPeer(sshd_, SIGTERM);
            sshd_.waitForFinished(5000);
        }
    }

    bool running() const { return running_; }
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString log() const { return QString::fromUtf8(readAll(path("sshd.log"))); }
    RadioScreenPrograms programs() const { return {path("ssh"), "/usr/bin/nc"}; }

  private:
    bool keygen(const QString& name)
    {
        return velmo::test::runProgram("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", path(name)});
    }

    QTemporaryDir dir_;
    uint16_t port_;
    QProcess sshd_;
    bool running_ = false;
};

// The scripts that sshd started for this test's display file.
int scriptsReading(const QString& framebuffer)
{
    int count = 0;
    const QByteArray marker = QByteArray(framebufferVariable) + "=" + framebuffer.toUtf8();
    QDirIterator processes("/proc", QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        const QString folder = processes.next();
        const QByteArray commandLine = readAll(folder + "/cmdline");
        if (commandLine.endsWith(QByteArray("python3\0-u\0-\0", 13)) &&
            readAll(folder + "/environ").split('\0').contains(marker))
            ++count;
    }
    return count;
}

TEST(RadioScreenSSHDTest, RealSSHRunsTheScriptOnTheRadioSide)
{
    RadioScreenTestFolder folder;
    RadioSSHD sshd(folder.display());
    ASSERT_TRUE(sshd.running()) << sshd.log().toStdString();

    RadioScreenStream stream(std::nullopt, sshd.programs());
    stream.start("127.0.0.1");
    ASSERT_TRUE(test::waitUntil([&] { return stream.frame().has_value(); }))
        << stream.status().toStdString() << "\n"
        << sshd.log().toStdString();
    const QImage& image = stream.frame()->image;
    EXPECT_EQ(image.size(), QSize(800, 480));
    EXPECT_EQ(QColor(image.pixel(790, 10)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(10, 10)), QColor(Qt::black));
    ASSERT_TRUE(test::waitUntil([&] { return stream.status().startsWith("Direct live video"); }))
        << "last status: " << stream.status().toStdString();
    EXPECT_EQ(scriptsReading(folder.display()), 1);

    const pid_t ssh = stream.sshProcessID();
    const pid_t nc = stream.videoProcessID();
    stream.stop();
    EXPECT_TRUE(test::waitUntil([&] { return processGone(ssh) && processGone(nc); }))
        << "a child process is still running; " << stream.status().toStdString();
    // The script on the radio side ends with its ssh session.
    EXPECT_TRUE(test::waitUntil([&] { return scriptsReading(folder.display()) == 0; }))
        << "scripts still reading the display: " << scriptsReading(folder.display());
}

TEST(RadioScreenSSHDTest, AnUnknownHostKeyIsNeverAccepted)
{
    RadioScreenTestFolder folder;
    RadioSSHD sshd(folder.display(), false);
    ASSERT_TRUE(sshd.running()) << sshd.log().toStdString();

    RadioScreenStream stream(std::nullopt, sshd.programs());
    stream.start("127.0.0.1");
    ASSERT_TRUE(waitUntilEnded(stream));
    EXPECT_EQ(stream.status(), "The radio did not start its temporary video port.");
    EXPECT_FALSE(stream.frame().has_value());
    EXPECT_TRUE(readAll(sshd.path("known_hosts")).isEmpty());
    EXPECT_EQ(scriptsReading(folder.display()), 0);
}

} // namespace
