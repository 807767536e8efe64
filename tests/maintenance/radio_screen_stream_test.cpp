// The live view end to end through a fake ssh that runs the real screen-stream script on this machine
// against a display file, with the real nc carrying the frames over 127.0.0.1.
#include "radio_screen_fixture.h"

#include <QRegularExpression>

#include "common/wait_until.h"
#include <chrono>

using namespace velmo;
using namespace velmo::testing;

namespace
{

// Each test gets a fresh RadioScreenTestFolder, because gtest builds the fixture anew for every
// test. The folder holds the display file and what the fake ssh recorded: its arguments, its
// standard input and its process id.
class RadioScreenStreamTest : public ::testing::Test
{
  protected:
    RadioScreenTestFolder folder;
};

TEST_F(RadioScreenStreamTest, RealScriptStreamsTheDisplayUprightWithItsRate)
{
    // With no script path the stream sends the bundled script, the same resource the test reads
    // further down. fakePrograms() supplies the ssh and nc programs it launches.
    RadioScreenStream stream(std::nullopt, fakePrograms());
    stream.start("127.0.0.1");
    // start() sets the streaming flag and the connecting status before it returns. The first frame
    // comes only later, so the test waits for it.
    EXPECT_TRUE(stream.isStreaming());
    EXPECT_EQ(stream.status(), QString::fromUtf8("Connecting to the X6100 display…"));

    ASSERT_TRUE(test::waitUntil([&] { return stream.frame().has_value(); })) << stream.status().toStdString();
    // The time of the first frame and its sequence number start the request-rate measurement
    // below.
    const auto firstFrameAt = std::chrono::steady_clock::now();
    const uint32_t firstSequence = stream.frame()->sequence;

    // The ssh command line, the program text with its call line, and a key the script accepted.
    QStringList arguments;
    for (const QJsonValue& value : folder.sshArguments())
        arguments << value.toString();
    // The recorded command line asks for no terminal, batch mode, short timeouts and keep-alives,
    // and strict host-key checking. It has python3 read its program from standard input.
    EXPECT_EQ(arguments, QStringList({"-T", "-o", "BatchMode=yes", "-o", "ConnectTimeout=5", "-o",
                                      "ServerAliveInterval=3", "-o", "ServerAliveCountMax=2", "-o",
                                      "StrictHostKeyChecking=yes", "root@127.0.0.1", "python3 -u -"}));
    const QByteArray script = readAll(":/maintenance/x6100-screen-stream.py");
    ASSERT_TRUE(script.contains(RadioScreenProtocol::mainGuard));
    const QByteArray sent = folder.sshStdin();
    // Standard input must be the script, byte for byte, up to its main guard, followed by exactly
    // one call line. That line holds the address with its dots escaped and a key of 64 lowercase
    // hex digits, which is 32 bytes.
    const QByteArray beforeGuard = script.left(script.indexOf(RadioScreenProtocol::mainGuard));
    ASSERT_TRUE(sent.startsWith(beforeGuard));
    const QByteArray callLine = sent.mid(beforeGuard.size());
    const QRegularExpression callPattern(
        R"re(^\nmain_tcp\("127\.0\.0\.1", bytes\.fromhex\("([0-9a-f]{64})"\)\)\n$)re");
    EXPECT_TRUE(callPattern.match(QString::fromUtf8(callLine)).hasMatch()) << callLine.toStdString();

    // Upright: the block at the display's top left shows at the picture's top right.
    const QImage& image = stream.frame()->image;
    ASSERT_EQ(image.size(), QSize(800, 480));
    EXPECT_EQ(stream.frame()->pixelWidth, 800);
    EXPECT_EQ(stream.frame()->pixelHeight, 480);
    // 799 - x mirrors a column: display column 10 lands at picture column 789.
    EXPECT_EQ(QColor(image.pixel(799 - 10, 10)), QColor(Qt::red));
    // These points bound the red block. Display column 39 (picture 760) and row 50 lie inside it;
    // display column 45 and row 65 lie outside. Picture column 10, which mirrors display column
    // 789, is black.
    EXPECT_EQ(QColor(image.pixel(760, 50)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(10, 10)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(799 - 45, 10)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(799 - 10, 65)), QColor(Qt::black));

    // After a second the status carries the frame rate and the response time.
    ASSERT_TRUE(test::waitUntil([&] { return stream.status().startsWith("Direct live video"); }))
        << "last status: " << stream.status().toStdString();
    // The rate carries one decimal place and the response time is in whole milliseconds.
    const QRegularExpression statusPattern(
        QString::fromUtf8(R"(^Direct live video · \d+\.\d frames/s · \d+ ms frame response$)"));
    EXPECT_TRUE(statusPattern.match(stream.status()).hasMatch()) << stream.status().toStdString();
    EXPECT_GT(stream.measuredFPS(), 0);

    // The radio counts the requests: never more than 8 a second (8.5 allows for the clocks), measured over
    // at least two seconds of frames.
    ASSERT_TRUE(test::waitUntil([&] { return stream.frame()->sequence >= firstSequence + 16; }))
        << "frames since the first: " << (stream.frame()->sequence - firstSequence) << "; "
        << stream.status().toStdString();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - firstFrameAt).count();
    // Sequence numbers count requests. For example, 16 frames over 2.0 s gives 8.0 per second,
    // which is within the 8.5 ceiling.
    const double requestsPerSecond = double(stream.frame()->sequence - firstSequence) / seconds;
    EXPECT_LE(requestsPerSecond, 8.5);
    EXPECT_GT(stream.frame()->sequence, firstSequence);

    const pid_t ssh = stream.sshProcessID();
    const pid_t nc = stream.videoProcessID();
    // The stream's ssh child is the same process the fake ssh recorded as itself.
    EXPECT_EQ(ssh, folder.sshPid());
    ASSERT_GT(nc, 0);
    stream.stop();
    EXPECT_FALSE(stream.isStreaming());
    // stop() changes the status, the streaming flag and both process ids before it returns; the
    // children themselves end afterwards.
    EXPECT_EQ(stream.status(), "Live view stopped. The last frame remains visible.");
    EXPECT_EQ(stream.sshProcessID(), 0);
    EXPECT_EQ(stream.videoProcessID(), 0);
    // Both children (the script runs in the fake ssh's own process) end and are reaped.
    EXPECT_TRUE(test::waitUntil([&] { return processGone(ssh) && processGone(nc); }))
        << "a child process is still running; " << stream.status().toStdString();
    // The stopped view's end delivery leaves the stop sentence alone.
    QTest::qWait(300);
    EXPECT_EQ(stream.status(), "Live view stopped. The last frame remains visible.");
    EXPECT_TRUE(stream.frame().has_value());

    // Clearing the frame also drops the second sentence of the stop status.
    stream.clearFrame();
    EXPECT_FALSE(stream.frame().has_value());
    EXPECT_EQ(stream.status(), "Live view stopped.");
}

TEST_F(RadioScreenStreamTest, ScriptErrorEndsTheViewAndKeepsTheFrame)
{
    RadioScreenStream stream(std::nullopt, fakePrograms());
    stream.start("127.0.0.1");
    ASSERT_TRUE(test::waitUntil([&] { return stream.frame().has_value(); })) << stream.status().toStdString();
    // Taken before the error, so the ssh child can still be checked after the stream has cleared
    // its id.
    const pid_t ssh = stream.sshProcessID();
    // The display shrinks under the script: it says why on its standard error and ends.
    ASSERT_TRUE(writeAll(folder.display(), QByteArray(1000, '\0')));
    ASSERT_TRUE(waitUntilEnded(stream));
    // The script's standard-error sentence becomes the end status, after the "Video stream ended:
    // " prefix.
    EXPECT_EQ(stream.status(), "Video stream ended: The display buffer " + folder.display() +
                                   " holds 1000 bytes, fewer than one screen.");
    // The last frame stays, but the rate and response figures drop to zero and the ssh id is
    // cleared.
    EXPECT_TRUE(stream.frame().has_value());
    EXPECT_EQ(stream.measuredFPS(), 0);
    EXPECT_EQ(stream.frameResponseMilliseconds(), 0);
    EXPECT_EQ(stream.sshProcessID(), 0);
    EXPECT_TRUE(processGone(ssh));
}

TEST_F(RadioScreenStreamTest, StartDuringALiveViewReplacesIt)
{
    RadioScreenStream stream(std::nullopt, fakePrograms());
    stream.start("127.0.0.1");
    ASSERT_TRUE(test::waitUntil([&] { return stream.frame().has_value(); }))
        << "last status: " << stream.status().toStdString();
    const pid_t first = stream.sshProcessID();
    const int64_t firstGeneration = stream.generation();
    // Starting again while the view is live replaces it, with no stop() call in between.
    stream.start("127.0.0.1");
    // The generation must move on by at least two, not just by one.
    EXPECT_GT(stream.generation(), firstGeneration + 1);
    // The replacement runs a new ssh child, and the old one has to end without any further call.
    EXPECT_NE(stream.sshProcessID(), first);
    EXPECT_TRUE(test::waitUntil([&] { return processGone(first); }))
        << "a child process is still running; " << stream.status().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return stream.status().startsWith("Direct live video"); }))
        << "last status: " << stream.status().toStdString();
    EXPECT_TRUE(stream.isStreaming());
    stream.stop();
}

TEST_F(RadioScreenStreamTest, RefusalsBeforeLaunch)
{
    // Each refusal sets the status without launching a stream: a script path that does not exist,
    // a script that is not UTF-8, and an ssh program that cannot start, whose status carries the
    // system error text.
    RadioScreenStream missing(folder.path("no-such-script.py"), fakePrograms());
    missing.start("127.0.0.1");
    EXPECT_EQ(missing.status(), "The screen-stream helper is missing from this app build.");
    EXPECT_FALSE(missing.isStreaming());

    // The single high byte after "caf" makes the file invalid UTF-8.
    writeAll(folder.path("latin1.py"), "# caf\xe9\n");
    RadioScreenStream latin1(folder.path("latin1.py"), fakePrograms());
    latin1.start("127.0.0.1");
    EXPECT_EQ(latin1.status(), "The screen-stream helper is not valid UTF-8.");

    RadioScreenStream noSSH(std::nullopt, RadioScreenPrograms{folder.path("no-ssh"), "/usr/bin/nc"});
    noSSH.start("127.0.0.1");
    EXPECT_EQ(noSSH.status(), "Could not start SSH: No such file or directory");
    EXPECT_FALSE(noSSH.isStreaming());
    // The address is still checked after a failed launch: five dotted parts are refused.
    noSSH.start("127.0.0.1.5");
    EXPECT_EQ(noSSH.status(), "Enter a numeric IPv4 address for the X6100.");
}

TEST_F(RadioScreenStreamTest, AddressRefusalStopsARunningView)
{
    RadioScreenStream stream(std::nullopt, fakePrograms());
    stream.start("127.0.0.1");
    ASSERT_TRUE(stream.isStreaming());
    const pid_t ssh = stream.sshProcessID();
    // A refused address also stops the view that is running, and its ssh child ends.
    stream.start("127.0.0.x");
    EXPECT_FALSE(stream.isStreaming());
    EXPECT_EQ(stream.status(), "Enter a numeric IPv4 address for the X6100.");
    EXPECT_TRUE(test::waitUntil([&] { return processGone(ssh); }))
        << "a child process is still running; " << stream.status().toStdString();
}

TEST_F(RadioScreenStreamTest, NcThatCannotStartEndsTheView)
{
    // Here only nc fails to start, and the view ends with the system error text.
    RadioScreenStream stream(std::nullopt, RadioScreenPrograms{fakeSSH, folder.path("no-nc")});
    stream.start("127.0.0.1");
    ASSERT_TRUE(waitUntilEnded(stream));
    EXPECT_EQ(stream.status(), "Could not start the direct video connection: No such file or directory");
}

TEST_F(RadioScreenStreamTest, DestroyingTheStreamEndsItsChildren)
{
    // The ids are kept outside the scope, so the children can be checked after the destructor has
    // run without stop().
    pid_t ssh = 0, nc = 0;
    {
        RadioScreenStream stream(std::nullopt, fakePrograms());
        stream.start("127.0.0.1");
        ASSERT_TRUE(test::waitUntil([&] { return stream.frame().has_value(); }))
            << "last status: " << stream.status().toStdString();
        ssh = stream.sshProcessID();
        nc = stream.videoProcessID();
    }
    EXPECT_TRUE(test::waitUntil([&] { return processGone(ssh) && processGone(nc); }))
        << "still running: ssh " << !processGone(ssh) << ", nc " << !processGone(nc);
}

} // namespace
