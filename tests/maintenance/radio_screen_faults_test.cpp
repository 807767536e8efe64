// Every way a scripted radio can fail the live view, and the sentence the operator then reads.
#include "common/wait_until.h"
#include "radio_screen_fixture.h"

using namespace velmo;
using namespace velmo::testing;

namespace
{

// A 480 x 800 portrait PNG, the only shape the decoder accepts, so each failing case below fails
// only through the header field or payload it changes.
const QByteArray goodPayload = png(redBlockPortrait());

// Default header fields (QSJ1, 480 x 800, stride 1920, length taken from the payload) with only
// the sequence set, so a test can tell which frame the stream kept.
QByteArray goodFrame(uint32_t sequence = 1)
{
    HeaderFields fields;
    fields.sequence = sequence;
    return frameBytes(fields, goodPayload);
}

// One scripted failure: the radio's first line (null for none, "{port}" filled in by the replay
// script), the responses to successive requests, the text it writes to stderr before it ends, and
// the sentence the stream must finish with.
struct FaultCase {
    const char* name;
    QJsonValue announce;
    // Built only when the case runs, through fault.responses() in the test body.
    std::function<QList<QByteArray>()> responses;
    QString stderrText;
    QString status;
};

// Lets gtest print a failing case by its name rather than by the bytes of the struct.
void PrintTo(const FaultCase& fault, std::ostream* out)
{
    *out << fault.name;
}

class RadioScreenFaultTest : public ::testing::TestWithParam<FaultCase>
{
};

// Runs one fault against loopback and waits until streaming stops; after the status check, both
// child process IDs and the measured rate must be back to 0 and the fake ssh must have exited.
// processGone is true only for a positive pid whose kill(pid, 0) fails with ESRCH, so a fake ssh
// that never recorded its pid fails here.
TEST_P(RadioScreenFaultTest, EndsWithItsSentence)
{
    RadioScreenTestFolder folder;
    const FaultCase& fault = GetParam();
    RadioScreenStream stream(folder.replayScript(fault.announce, fault.responses(), fault.stderrText),
                             fakePrograms());
    stream.start("127.0.0.1");
    // ASSERT, so the checks that follow never run against a stream that is still live.
    ASSERT_TRUE(waitUntilEnded(stream));
    EXPECT_EQ(stream.status(), fault.status);
    EXPECT_EQ(stream.sshProcessID(), 0);
    EXPECT_EQ(stream.videoProcessID(), 0);
    EXPECT_EQ(stream.measuredFPS(), 0);
    EXPECT_TRUE(processGone(folder.sshPid()));
}

const QString noPort = "The radio did not start its temporary video port.";
const QString unknown = "The radio returned an unknown video stream.";
const QString unsupported = "The radio returned an incomplete or unsupported video frame.";
const QString undecodable = "Could not decode the radio video frame.";

// A response list of exactly one frame; after it the radio writes its stderr text and ends.
QList<QByteArray> one(const HeaderFields& fields, const QByteArray& payload)
{
    return {frameBytes(fields, payload)};
}

// The last argument names each instantiated test after its case's name field.
INSTANTIATE_TEST_SUITE_P(
    Faults, RadioScreenFaultTest,
    ::testing::Values(
        // ssh's error text is not shown when no port was announced.
        FaultCase{"NoAnnouncement", QJsonValue(), [] { return QList<QByteArray>(); }, "no python here",
                  noPort},
        FaultCase{"PortZero", "QSP1 0\n", [] { return QList<QByteArray>(); }, "", noPort},
        FaultCase{"PortTooLarge", "QSP1 65536\n", [] { return QList<QByteArray>(); }, "", noPort},
        FaultCase{"NoPort", "QSP1 \n", [] { return QList<QByteArray>(); }, "", noPort},
        FaultCase{"CarriageReturn", "QSP1 {port}\r\n", [] { return QList<QByteArray>(); }, "", noPort},
        FaultCase{"OtherPrefix", "PORT {port}\n", [] { return QList<QByteArray>(); }, "", noPort},
        FaultCase{"LongLine", "QSP1 " + QString(59, '0') + "{port}\n", [] { return QList<QByteArray>(); }, "",
                  noPort},
        FaultCase{"BadMagic", "QSP1 {port}\n",
                  [] {
                      HeaderFields f;
                      // Only the magic differs from QSJ1, so the header is refused as an unknown
                      // stream, not as an unsupported frame.
                      f.magic = "QSJ2";
                      return one(f, goodPayload);
                  },
                  "", unknown},
        FaultCase{"Stride1921", "QSP1 {port}\n",
                  [] {
                      HeaderFields f;
                      // One byte more than 480 pixels x 4 bytes = 1920.
                      f.stride = 1921;
                      return one(f, goodPayload);
                  },
                  "", unsupported},
        FaultCase{"Width800", "QSP1 {port}\n",
                  [] {
                      HeaderFields f;
                      // The header claims landscape; it is refused before the portrait payload is
                      // looked at.
                      f.width = 800;
                      return one(f, goodPayload);
                  },
                  "", unsupported},
        FaultCase{"Height480", "QSP1 {port}\n",
                  [] {
                      HeaderFields f;
                      f.height = 480;
                      return one(f, goodPayload);
                  },
                  "", unsupported},
        FaultCase{"LengthZero", "QSP1 {port}\n",
                  [] {
                      HeaderFields f;
                      // A declared length of zero is refused even though it matches the empty
                      // payload.
                      f.payloadLength = 0;
                      return one(f, {});
                  },
                  "", unsupported},
        FaultCase{"Length500001", "QSP1 {port}\n",
                  [] {
                      HeaderFields f;
                      // One past the 500,000-byte limit; the header alone is refused, whatever
                      // payload follows.
                      f.payloadLength = 500'001;
                      return one(f, goodPayload);
                  },
                  "", unsupported},
        FaultCase{"PayloadCutShort", "QSP1 {port}\n",
                  [] {
                      HeaderFields f;
                      // The header promises 100 bytes more than are sent, and the radio then ends;
                      // the short payload is reported as an unsupported frame, not as the stream
                      // ending.
                      f.payloadLength = uint32_t(goodPayload.size() + 100);
                      return one(f, goodPayload);
                  },
                  "", unsupported},
        FaultCase{"DecodesToLandscape", "QSP1 {port}\n",
                  [] { return one({}, png(QImage(800, 480, QImage::Format_RGB32))); }, "", undecodable},
        FaultCase{"NotAnImage", "QSP1 {port}\n", [] { return one({}, QByteArray(5000, 'x')); }, "",
                  undecodable},
        // A payload of 500,000 bytes passes the header check and reaches the decoder.
        FaultCase{"Length500000", "QSP1 {port}\n", [] { return one({}, QByteArray(500'000, 'x')); }, "",
                  undecodable},
        FaultCase{"EndedWithErrorText", "QSP1 {port}\n",
                  [] {
                      // Two good frames, then the radio ends with stderr text; surrounding spaces
                      // and the line feed are trimmed from the sentence.
                      return QList<QByteArray>{goodFrame(1), goodFrame(2)};
                  },
                  "  framebuffer went away\n", "Video stream ended: framebuffer went away"},
        FaultCase{"EndedWithBlankErrorText", "QSP1 {port}\n", [] { return QList<QByteArray>{goodFrame(1)}; },
                  " \n\t", "Video stream ended. Select Start live view to reconnect."}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// Each case uses its own folder and stream. The case waiting for the announcement shortens the
// first deadline, the cases waiting on a response shorten the second, so every end comes from the
// deadline under test.
TEST(RadioScreenReplayTest, ASilentOrTricklingRadioEndsAtItsDeadline)
{
    using std::chrono::milliseconds;
    // Short deadlines for what the case waits on, generous ones elsewhere; the radio's own holds last a
    // minute, far beyond the test's wait.
    const struct {
        const char* name;
        QJsonValue announce;
        QList<QByteArray> responses;
        // After its responses (or, with no announcement, before anything) the radio holds the
        // connection open instead of ending.
        bool hold;
        // Sends the header and one payload byte, then one byte every 0.2 s: about ten bytes within
        // a 2000 ms deadline, far short of a PNG.
        bool trickle;
        RadioScreenDeadlines deadlines;
        QString status;
    } cases[] = {
        {"connects but never announces",
         QJsonValue(),
         {},
         true,
         false,
         {milliseconds(2000), milliseconds(20000)},
         noPort},
        // One frame is shown, then the next request goes unanswered.
        {"never answers a request",
         "QSP1 {port}\n",
         {goodFrame(1)},
         true,
         false,
         {milliseconds(20000), milliseconds(2000)},
         "Video stream ended. Select Start live view to reconnect."},
        {"trickles a payload",
         "QSP1 {port}\n",
         {goodFrame(1)},
         false,
         true,
         {milliseconds(20000), milliseconds(2000)},
         unsupported},
    };
    for (const auto& c : cases) {
        // A fresh folder per case points the fake ssh's record and display variables at its own
        // directory, so one case's files never reach the next.
        RadioScreenTestFolder folder;
        RadioScreenStream stream(folder.replayScript(c.announce, c.responses, "", c.hold, 0, c.trickle),
                                 fakePrograms(), c.deadlines);
        stream.start("127.0.0.1");
        // A case that does not end is reported and skipped, so the remaining cases still run.
        if (!waitUntilEnded(stream)) {
            ADD_FAILURE() << c.name << ": still " << stream.status().toStdString();
            continue;
        }
        EXPECT_EQ(stream.status(), c.status) << c.name;
        // The held radio would run for a minute; waiting here shows the stream ended the ssh
        // itself well before that.
        EXPECT_TRUE(test::waitUntil([&] { return processGone(folder.sshPid()); })) << c.name;
    }
}

TEST(RadioScreenReplayTest, OnlyAPrintableTailOfTheErrorTextIsShown)
{
    RadioScreenTestFolder folder;
    // Longer than the shown tail, with an escape sequence, a tab, a CR LF, a right-to-left
    // override and a bell around the last line.
    const QString noisy = QString(3000, u'x') + "\x1b[31mred\x1b[0m\ttab\r\n\u202Elast line\a";
    RadioScreenStream stream(folder.replayScript("QSP1 {port}\n", {goodFrame(1)}, noisy), fakePrograms());
    stream.start("127.0.0.1");
    ASSERT_TRUE(waitUntilEnded(stream));
    // Strips the 20-character prefix so the length check applies to the error text alone.
    const QString shown = stream.status().mid(QStringLiteral("Video stream ended: ").size());
    EXPECT_TRUE(stream.status().startsWith("Video stream ended: xxx")) << stream.status().toStdString();
    // The escape characters are dropped and their printable rest kept, the tab becomes a space, CR
    // LF becomes a line feed, and the override and bell disappear.
    EXPECT_TRUE(shown.endsWith("[31mred[0m tab\nlast line")) << shown.toStdString();
    EXPECT_LE(shown.size(), RadioScreenProtocol::shownErrorCharacters);
}

TEST(RadioScreenReplayTest, KeyOnTheVideoChannelIsTheCallLineKeyAndTheFrameStays)
{
    RadioScreenTestFolder folder;
    // The port is announced with a leading '+', which announcedPort accepts.
    RadioScreenStream stream(
        folder.replayScript("QSP1 +{port}\n", {goodFrame(41), goodFrame(42)}, "radio display closed"),
        fakePrograms());
    stream.start("127.0.0.1");
    ASSERT_TRUE(waitUntilEnded(stream));
    EXPECT_EQ(stream.status(), "Video stream ended: radio display closed");
    ASSERT_TRUE(stream.frame().has_value());
    // The last frame received, sequence 42, stays available after the stream has ended.
    EXPECT_EQ(stream.frame()->sequence, 42u);

    const QJsonObject record = folder.replayRecord();
    // key_argument is the key the script was called with, key_received what arrived on the video
    // channel; 64 hex characters are 32 bytes.
    const QString key = record["key_argument"].toString();
    EXPECT_EQ(key.size(), 64);
    EXPECT_EQ(record["key_received"].toString(), key);
    EXPECT_TRUE(
        folder.sshStdin().endsWith("main_tcp(\"127.0.0.1\", bytes.fromhex(\"" + key.toUtf8() + "\"))\n"));
    // The call line follows the whole text of a script without a main guard.
    EXPECT_TRUE(folder.sshStdin().startsWith(readAll(folder.path("replay-radio.py")) + "\nmain_tcp("));
    // One request for each of the two frames.
    EXPECT_EQ(record["requests"].toInt(), 2);

    // A second live view draws a new key.
    stream.start("127.0.0.1");
    ASSERT_TRUE(waitUntilEnded(stream));
    EXPECT_NE(folder.replayRecord()["key_argument"].toString(), key);
}

TEST(RadioScreenReplayTest, AChattyRadioNeverStallsTheStream)
{
    RadioScreenTestFolder folder;
    // One million bytes of chatter go to both stdout and stderr before the first frame; the stream
    // must keep reading both or the radio would stall on full pipes.
    RadioScreenStream stream(
        folder.replayScript("QSP1 {port}\n", {goodFrame(1), goodFrame(2)}, "final words", false, 1'000'000),
        fakePrograms());
    stream.start("127.0.0.1");
    ASSERT_TRUE(waitUntilEnded(stream));
    ASSERT_TRUE(stream.frame().has_value()) << stream.status().toStdString();
    EXPECT_EQ(stream.frame()->sequence, 2u);
    // Only the end of what it said is kept for the sentence.
    EXPECT_TRUE(stream.status().startsWith("Video stream ended: eeee"));
    EXPECT_TRUE(stream.status().endsWith("\nfinal words"));
    // The prefix "Video stream ended: " is 20 characters, so at most 4096 characters of the
    // chatter and final words remain.
    EXPECT_LE(stream.status().size(), 4096 + 20);
}

TEST(RadioScreenReplayTest, StopDuringABlockedReadEndsBothChildren)
{
    RadioScreenTestFolder folder;
    // The radio answers one request, then holds the connection without answering the next.
    RadioScreenStream stream(folder.replayScript("QSP1 {port}\n", {goodFrame()}, "", true), fakePrograms());
    stream.start("127.0.0.1");
    // Waits until a frame is shown and nc has started, so the stream is inside its second request.
    ASSERT_TRUE(test::waitUntil([&] { return stream.frame().has_value() && stream.videoProcessID() > 0; }));
    const pid_t ssh = stream.sshProcessID();
    const pid_t nc = stream.videoProcessID();
    // Gives the stream time to block reading the unanswered response.
    QTest::qWait(300);
    EXPECT_TRUE(stream.isStreaming());
    stream.stop();
    // stop() sets the sentence at once, before either child has gone.
    EXPECT_EQ(stream.status(), "Live view stopped. The last frame remains visible.");
    EXPECT_TRUE(test::waitUntil([&] { return processGone(ssh) && processGone(nc); }))
        << "still running: ssh " << !processGone(ssh) << ", nc " << !processGone(nc);
    // Waits once more to see that no end-of-stream sentence from the dying children overwrites the
    // stop sentence.
    QTest::qWait(200);
    EXPECT_EQ(stream.status(), "Live view stopped. The last frame remains visible.");
}

} // namespace
