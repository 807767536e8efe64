// The pieces of the live-view protocol that need no radio: address check, program text, announcement,
// line reading, frame header, decoding and turning, pacing and the rate sentence.
#include "maintenance/screen/radio_screen_frame_decoder.h"
#include "maintenance/screen/radio_screen_protocol.h"
#include "maintenance/screen/radio_screen_rate.h"
#include "maintenance/screen/radio_screen_session.h"
#include "radio_screen_fixture.h"

#include <unistd.h>

using namespace velmo;
using namespace velmo::testing;
namespace P = velmo::RadioScreenProtocol;

namespace
{

TEST(RadioScreenProtocolTest, AddressCheck)
{
    const std::vector<std::pair<QString, QString>> accepted = {{"192.168.1.100", "192.168.1.100"},
                                                               {"0.0.0.0", "0.0.0.0"},
                                                               {"255.255.255.255", "255.255.255.255"},
                                                               {"010.001.000.007", "10.1.0.7"},
                                                               {"127.0.0.001", "127.0.0.1"}};
    for (const auto& [typed, used] : accepted)
        EXPECT_EQ(P::radioAddress(typed), used) << typed.toStdString();
    for (const char* refused :
         {"192.168.1", "1.2.3.4.5", "1..2.3", "1.2.3.256", "+1.2.3.4", "1.2. 3.4", "1.2.3.a", "", "1.2.3.4.",
          "99999999999999999999.1.1.1", "1.2.3.\xd9\xa3", " 1.2.3.4", "1.2.3.4\n"})
        EXPECT_FALSE(P::radioAddress(QString::fromUtf8(refused))) << refused;
}

// programText cuts the script at its main guard and appends a call line with the address and hex
// key. The expected text keeps the script's blank line before the guard and adds one more line
// feed, giving "pass\n\n\nmain_tcp(". A script without a guard keeps all its text.
TEST(RadioScreenProtocolTest, ProgramTextEndsBeforeTheGuardWithTheCallLine)
{
    const QByteArray hex(64, 'a');
    const QString script =
        "import sys\ndef main_tcp(a, k):\n    pass\n\nif __name__ == \"__main__\":\n    main()\n";
    EXPECT_EQ(P::programText(script, "10.0.0.2", hex),
              "import sys\ndef main_tcp(a, k):\n    pass\n\n\nmain_tcp(\"10.0.0.2\", bytes.fromhex(\"" + hex +
                  "\"))\n");
    EXPECT_EQ(P::programText("x = 1\n", "10.0.0.2", hex),
              "x = 1\n\nmain_tcp(\"10.0.0.2\", bytes.fromhex(\"" + hex + "\"))\n");
    EXPECT_EQ(P::keyHex(QByteArray::fromHex("00ff10ab")), "00ff10ab");
    // nc gets "-w 5" before the host and port.
    EXPECT_EQ(P::ncArguments("10.0.0.2", 4711), QStringList({"-w", "5", "10.0.0.2", "4711"}));
}

// announcedPort needs the exact "QSP1 " prefix, at most one '+', only decimal digits, and a value
// from 1 to 65535. "QSP1 " plus 53 zeros and 12345 is 63 bytes and accepted; one more zero makes
// 64 and is refused. A trailing CR or space, a minus sign or a leading space is refused.
TEST(RadioScreenProtocolTest, Announcement)
{
    EXPECT_EQ(P::announcedPort("QSP1 1"), 1);
    EXPECT_EQ(P::announcedPort("QSP1 65535"), 65535);
    EXPECT_EQ(P::announcedPort("QSP1 +8080"), 8080);
    EXPECT_EQ(P::announcedPort("QSP1 " + QByteArray(53, '0') + "12345"), 12345); // 63 bytes
    for (const QByteArray& refused :
         {QByteArray("QSP1 0"), QByteArray("QSP1 65536"), QByteArray("QSP1 "), QByteArray("QSP1 80\r"),
          QByteArray("QSP1 80 "), QByteArray("QSP2 80"), QByteArray("QSP1 -80"), QByteArray("QSP1 ++80"),
          QByteArray(" QSP1 80"), QByteArray("QSP1 " + QByteArray(54, '0') + "12345")})
        EXPECT_FALSE(P::announcedPort(refused)) << refused.toStdString();
}

// Closing the write end gives the reader end of input right after the bytes, so the 20-second
// deadline is never what ends a case.
std::optional<QByteArray> lineFrom(const QByteArray& bytes)
{
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    EXPECT_EQ(::write(fds[1], bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fds[1]);
    std::optional<QByteArray> line =
        readRadioScreenLine(fds[0], std::chrono::steady_clock::now() + std::chrono::seconds(20));
    ::close(fds[0]);
    return line;
}

// A line is the bytes before the first line feed, with any CR kept for announcedPort to refuse. At
// most 63 bytes are allowed, so 64 bytes before the line feed fail. Input that ends before a line
// feed, empty input and a byte that is not valid UTF-8 fail, while a lone line feed gives an empty
// line.
TEST(RadioScreenProtocolTest, LineReading)
{
    EXPECT_EQ(lineFrom("QSP1 80\nmore"), QByteArray("QSP1 80"));
    EXPECT_EQ(lineFrom("QSP1 80\r\n"), QByteArray("QSP1 80\r"));
    EXPECT_EQ(lineFrom(QByteArray(63, 'x') + "\n"), QByteArray(63, 'x'));
    EXPECT_EQ(lineFrom("\n"), QByteArray(""));
    EXPECT_FALSE(lineFrom(QByteArray(64, 'x') + "\n"));
    EXPECT_FALSE(lineFrom("QSP1 80"));
    EXPECT_FALSE(lineFrom(""));
    EXPECT_FALSE(lineFrom("QSP1 \xff\n"));
}

TEST(RadioScreenProtocolTest, LineReadingStopsAtTheDeadline)
{
    // The writer stays open and never sends the line feed.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], "QSP1 80", 7), 7);
    // Only the 200 ms deadline can end this read, since neither end of the pipe is closed yet.
    EXPECT_FALSE(
        readRadioScreenLine(fds[0], std::chrono::steady_clock::now() + std::chrono::milliseconds(200)));
    ::close(fds[0]);
    ::close(fds[1]);
}

// shownErrorText trims surrounding whitespace, turns a tab into a space, drops CR and the other
// control and formatting characters while keeping line feeds and printable text, returns nothing
// for text that is not UTF-8, and returns nothing for whitespace alone.
TEST(RadioScreenProtocolTest, ShownErrorTextIsAPrintableTail)
{
    const struct {
        QByteArray tail;
        QString shown;
    } cases[] = {
        {"  Permission denied (publickey).\r\n", "Permission denied (publickey)."},
        {"line one\nline two\n", "line one\nline two"},
        {"\x1b[31mred\x1b[0m\ttab\a", "[31mred[0m tab"},
        {"safe \xe2\x80\xae\x65xe.txt", "safe exe.txt"}, // a right-to-left override is dropped
        {"\xc2\x85next", "next"},                        // a C1 control character is dropped
        {"caf\xc3\xa9 \xf0\x9f\x93\xbb", QStringLiteral("caf\u00e9 \U0001F4FB")},
        {"not UTF-8 \xff", ""},
        {" \n\t", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(P::shownErrorText(c.tail), c.shown) << c.tail.toStdString();

    // Only the last characters are shown, never half of a character outside the basic plane.
    const QString radio = QStringLiteral("\U0001F4FB");
    // Each radio emoji takes two UTF-16 units, so the emojis fill exactly shownErrorCharacters
    // units (for an even limit) and "end" adds 3. The last limit units would then begin on a low
    // surrogate; the result drops that half and starts on a whole emoji.
    const QString longText = QString(1000, u'a') + radio.repeated(P::shownErrorCharacters / 2) + "end";
    const QString shown = P::shownErrorText(longText.toUtf8());
    EXPECT_LE(shown.size(), P::shownErrorCharacters);
    EXPECT_TRUE(shown.endsWith("end"));
    EXPECT_FALSE(shown.front().isLowSurrogate());
    EXPECT_TRUE(shown.startsWith(radio));
}

std::array<uint8_t, P::headerBytes> headerOf(const HeaderFields& fields)
{
    // An empty payload leaves only the header: 4 magic bytes and five little-endian 32-bit fields.
    const QByteArray bytes = frameBytes(fields, {});
    std::array<uint8_t, P::headerBytes> header{};
    std::copy(bytes.begin(), bytes.end(), header.begin());
    return header;
}

TEST(RadioScreenProtocolTest, FrameHeader)
{
    HeaderFields fields;
    fields.payloadLength = 500'000;
    fields.sequence = 0xDEADBEEF;
    const P::FrameHeader header = P::parseHeader(headerOf(fields));
    EXPECT_EQ(header.payloadLength, 500'000u);
    EXPECT_EQ(header.sequence, 0xDEADBEEFu);
    // 500,000 is the largest accepted payload length, and the sequence keeps all 32 bits.
    EXPECT_EQ(P::checkHeader(header), std::nullopt);

    struct Case {
        std::function<void(HeaderFields&)> change;
        RadioScreenFailure failure;
    };
    const std::vector<Case> cases = {
        {[](HeaderFields& f) { f.magic = "QSJ0"; }, RadioScreenFailure::unknownStream},
        {[](HeaderFields& f) { f.magic = "qsj1"; }, RadioScreenFailure::unknownStream},
        {[](HeaderFields& f) { f.width = 800; }, RadioScreenFailure::unsupportedFrame},
        {[](HeaderFields& f) { f.height = 480; }, RadioScreenFailure::unsupportedFrame},
        {[](HeaderFields& f) { f.stride = 1921; }, RadioScreenFailure::unsupportedFrame},
        {[](HeaderFields& f) { f.payloadLength = 0; }, RadioScreenFailure::unsupportedFrame},
        {[](HeaderFields& f) { f.payloadLength = 500'001; }, RadioScreenFailure::unsupportedFrame},
        {[](HeaderFields& f) { f.payloadLength = 0xFFFFFFFF; }, RadioScreenFailure::unsupportedFrame},
    };
    for (const Case& c : cases) {
        HeaderFields changed;
        // Starts each case from a valid length of 1; left unset, the length would follow the empty
        // payload to 0 and every case would fail as unsupported, hiding the magic checks.
        changed.payloadLength = 1;
        c.change(changed);
        EXPECT_EQ(P::checkHeader(P::parseHeader(headerOf(changed))), c.failure);
    }
}

TEST(RadioScreenFrameDecoderTest, TurnsAPortraitPNGAQuarterTurnClockwise)
{
    const std::optional<QImage> upright = decodeUprightRadioFrame(png(redBlockPortrait()));
    ASSERT_TRUE(upright);
    ASSERT_EQ(upright->size(), QSize(800, 480));
    // Source (x, y) lands at (799 - y, x): the top-left block is now at the top right, 40 wide, 60 high.
    EXPECT_EQ(QColor(upright->pixel(799, 0)), QColor(Qt::red));
    // The block's last corner, source (59, 39), lands at (760, 59); the next two checks sit one
    // pixel outside the block.
    EXPECT_EQ(QColor(upright->pixel(760, 59)), QColor(Qt::red));
    EXPECT_EQ(QColor(upright->pixel(759, 0)), QColor(Qt::black));
    EXPECT_EQ(QColor(upright->pixel(799, 60)), QColor(Qt::black));
    EXPECT_EQ(QColor(upright->pixel(0, 0)), QColor(Qt::black));
}

TEST(RadioScreenFrameDecoderTest, DecodesOnlyPortraitPNG)
{
    QImage portrait = redBlockPortrait();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    portrait.save(&buffer, "JPG");
    // Refused although it is a 480 x 800 portrait, because only PNG is decoded.
    EXPECT_FALSE(decodeUprightRadioFrame(jpeg)); // a format the script never sends
    EXPECT_FALSE(decodeUprightRadioFrame(png(QImage(800, 480, QImage::Format_RGB32))));
    EXPECT_FALSE(decodeUprightRadioFrame(png(QImage(480, 801, QImage::Format_RGB32))));
    EXPECT_FALSE(decodeUprightRadioFrame({}));
    // A PNG cut to its first 200 bytes is refused rather than decoded in part.
    EXPECT_FALSE(decodeUprightRadioFrame(png(portrait).left(200)));
    // A PNG header that names an enormous picture is refused before anything is allocated for it.
    QByteArray huge = png(portrait);
    const QByteArray dimensions = QByteArray::fromHex("0000ffff0000ffff");
    // Bytes 16 to 23 of a PNG hold its width and height as 32-bit big-endian values; both become
    // 65535.
    huge.replace(16, 8, dimensions);
    EXPECT_FALSE(decodeUprightRadioFrame(huge));
}

TEST(RadioScreenRateTest, PacingAndMeasuringWindow)
{
    using namespace std::chrono;
    // Frames are paced to 125 ms: after a 40 ms response the pause is 125 - 40 = 85 ms, and
    // responses of 125 ms or more get no pause.
    EXPECT_NEAR(RadioScreenRate::pauseAfter(milliseconds(40)).count(), 0.085, 1e-9);
    EXPECT_EQ(RadioScreenRate::pauseAfter(milliseconds(200)).count(), 0);
    EXPECT_EQ(RadioScreenRate::pauseAfter(milliseconds(125)).count(), 0);

    RadioScreenRate::Window window;
    const auto start = RadioScreenRate::Clock::now();
    window.restart(start);
    for (int i = 1; i <= 7; ++i)
        EXPECT_FALSE(window.record(start + milliseconds(125 * i)));
    // The eighth frame, at 1020 ms, closes the window: 8 frames over 1.02 s is 7.84, shown as 7.8
    // frames/s beside the rounded 42 ms response.
    const std::optional<double> rate = window.record(start + milliseconds(1020));
    ASSERT_TRUE(rate);
    EXPECT_EQ(RadioScreenRate::streamingStatus(*rate, 42.4),
              QString::fromUtf8("Direct live video · 7.8 frames/s · 42 ms frame response"));
    // A closed window starts counting again from zero, so the frame at 1100 ms yields no rate.
    EXPECT_EQ(window.frames, 0);
    EXPECT_FALSE(window.record(start + milliseconds(1100)));
}

} // namespace
