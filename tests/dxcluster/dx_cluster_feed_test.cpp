/*
 * Checks that the cluster feed turns raw node bytes into text lines plus a trailing prompt. Telnet
 * negotiation, terminal escape sequences and control bytes are dropped, and every form of line end
 * splits lines. Overlong lines are discarded whole. The same output must come back however the
 * input is cut into chunks, which matters because the feed carries escape, line and prompt state
 * from one consume call to the next.
 */
#include "dxcluster/dx_cluster_feed.h"

#include "common/qt_printers.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

// Each value is cast to char, so bytes above 127, such as 255, can be written as plain integers
// instead of string escapes.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// Each case pairs raw input with the complete lines expected and the unfinished text left over as
// the prompt. Input with no final line end stays in the prompt, as "login: " does in the last
// case.
TEST(DXClusterFeed, RemovesTelnetEscapesAndControlBytes)
{
    const struct {
        const char* name;
        QByteArray input;
        QStringList lines;
        QString prompt;
    } cases[] = {
        {"IAC DO 1", bytes({255, 253, 1}), {}, ""},
        {"IAC WILL 3 and IAC IAC", bytes({255, 251, 3, 255, 255}), {}, ""},
        {"subnegotiation joins its text", "ab" + bytes({255, 250, 24, 1, 255, 240}) + "cd\r\n", {"abcd"}, ""},
        {"IAC IAC inside a subnegotiation",
         "a" + bytes({255, 250, 24, 255, 255, 13, 10, 255, 240}) + "b\n",
         {"ab"},
         ""},
        {"colour", "\x1b[1;31mQ1ABC\x1b[0m spot\n", {"Q1ABC spot"}, ""},
        {"clear screen and two-byte escape",
         "\x1b[2Jx\x1b"
         "7y\n",
         {"xy"},
         ""},
        {"line ends inside escapes are swallowed", "a\x1b[\nb\x1b\rc\n", {"ac"}, ""},
        {"tab, BEL, DEL, NUL",
         QByteArray("a\tb\x07"
                    "c\x7f"
                    "d",
                    7) +
             QByteArray(1, '\0') + "e\n",
         {"abcde"},
         ""},
        {"CRLF, lone LF, lone CR",
         "one\r\ntwo\nthree\rfour\r\n\r\n\n\r",
         {"one", "two", "three", "four"},
         ""},
        {"invalid UTF-8", "a\xc3\n", {"a\ufffd"}, ""},
        {"prompt", "Welcome\r\nlogin: ", {"Welcome"}, "login: "},
    };
    // A fresh feed per case keeps an unfinished escape or line from one case from leaking into the
    // next.
    for (const auto& c : cases) {
        DXClusterFeed feed;
        EXPECT_EQ(feed.consume(c.input), c.lines) << c.name;
        EXPECT_EQ(feed.prompt(), c.prompt) << c.name;
    }
}

// A line of exactly maximumLineBytes is kept. One byte more drops the whole line, including the
// part before the limit, and reading resumes after the next line end.
TEST(DXClusterFeed, DropsOverlongLinesWhole)
{
    DXClusterFeed feed;
    const QByteArray longest(DXClusterFeed::maximumLineBytes, 'x');
    EXPECT_EQ(feed.consume(longest + "\n"), QStringList{QString(longest)});
    EXPECT_EQ(feed.consume(longest + "yz\r\nnext\n"), QStringList{"next"});
    // Still skipping after the limit even when the line is read in pieces.
    feed.consume(longest + "y");
    // Past the limit, the partial text is not offered as a prompt either. The skip lasts until the
    // next line end, so "more" is dropped and "after" comes through.
    EXPECT_EQ(feed.prompt(), "");
    EXPECT_EQ(feed.consume("more\nafter\n"), QStringList{"after"});
}

// Clearing drops the pending "login: " text, so the next line does not begin with it, yet the open
// escape still eats "0m".
TEST(DXClusterFeed, ClearPromptKeepsTheStates)
{
    DXClusterFeed feed;
    EXPECT_TRUE(feed.consume("login: \x1b[").isEmpty());
    EXPECT_EQ(feed.prompt(), "login: ");
    feed.clearPrompt();
    EXPECT_EQ(feed.prompt(), "");
    // The escape sequence started before the clear still swallows its bytes.
    EXPECT_EQ(feed.consume("0mQ9XYZ\n"), QStringList{"Q9XYZ"});
    // Bytes given to the constructor become the pending prompt, as if they had been read with no
    // line end.
    EXPECT_EQ(DXClusterFeed(QByteArray("call")).prompt(), "call");
}

// The same lines and prompt come out however the input is cut into chunks.
TEST(DXClusterFeed, EverySplitGivesTheSameOutput)
{
    // The input mixes negotiation, a subnegotiation holding a doubled 255 and a line feed, colour
    // codes, a 1,030-byte line that is dropped as overlong, a UTF-8 sequence cut short before its
    // line end, and a trailing lone escape. Many cut points therefore fall inside a multi-byte
    // construct.
    const QByteArray input = bytes({255, 251, 1, 255, 253, 3}) + "Hello \x1b[1;31mnode\x1b[0m\r\n" +
                             bytes({255, 250, 24, 1, 255, 255, 10, 255, 240}) +
                             "DX de Q2XYZ: 7074 Q1ABC FT8 1234Z\n" + QByteArray(1030, 'z') +
                             "\r\n\xc3\xa9t\xc3"
                             "\nlogin: \x1b";
    DXClusterFeed whole;
    const QStringList expected = whole.consume(input);
    ASSERT_EQ(expected, (QStringList{"Hello node", "DX de Q2XYZ: 7074 Q1ABC FT8 1234Z", "\u00e9t\ufffd"}));
    // Every two-piece split, from an empty first part to an empty second part, must give the
    // whole-input lines and prompt.
    for (qsizetype split = 0; split <= input.size(); ++split) {
        DXClusterFeed feed;
        QStringList lines = feed.consume(input.left(split));
        lines += feed.consume(input.mid(split));
        ASSERT_EQ(lines, expected) << "split at " << split;
        ASSERT_EQ(feed.prompt(), whole.prompt()) << "split at " << split;
    }
    // The fixed seed repeats the same chunking on each run. bounded(40) gives 0 to 39, so chunks
    // are 1 to 40 bytes, and mid simply returns what is left at the end.
    QRandomGenerator random(7300);
    for (int round = 0; round < 200; ++round) {
        DXClusterFeed feed;
        QStringList lines;
        for (qsizetype at = 0; at < input.size();) {
            const qsizetype size = 1 + random.bounded(40);
            lines += feed.consume(input.mid(at, size));
            at += size;
        }
        ASSERT_EQ(lines, expected) << "round " << round;
    }
}

} // namespace
} // namespace velmo
