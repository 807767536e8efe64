/*
 * Exercises DXClusterConnection against a LoopbackClusterNode that replays scripted transcripts,
 * and against HeldLink, a link whose callbacks the tests fire by hand to deliver them late. The
 * checks follow the status text through connecting, waiting for a prompt, sending the callsign and
 * ending. They also check the spots kept, the bytes the node received and how many clients it saw
 * close. The rules covered: the callsign goes out once and only after a login-style prompt, and a
 * password prompt ends the session. The spot list keeps each spot once and holds at most
 * DXSpotParser::maximumSpots, and a replaced session's callbacks change nothing.
 */
#include "dxcluster/dx_cluster_connection.h"

#include "common/qt_printers.h"
#include "dxcluster/dx_spot_parser.h"
#include "dxcluster/node/loopback_cluster_node.h"

#include "common/wait_until.h"
#include <QEventLoop>
#include <QPointer>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

using testing::LoopbackClusterNode;

const QString waitingForPrompt =
    "Connected; waiting for callsign prompt. Your callsign will be sent only when requested.";
const QString callsignSent = "Callsign sent; receiving spots. No radio action.";
const QString invalidInput = "Enter a valid cluster host, port and your callsign.";

// Every status the connection passed through, in order.
class StatusLog
{
  public:
    // Appends the status on each changed signal only when it differs from the last entry, so
    // repeated emissions for one status appear once. The lambda captures this, so the log must
    // stay where it is while the connection can still emit.
    explicit StatusLog(DXClusterConnection& connection) : connection_(connection)
    {
        QObject::connect(&connection, &DXClusterConnection::changed, [this] {
            if (texts.isEmpty() || texts.last() != connection_.status())
                texts.append(connection_.status());
        });
    }
    QStringList texts;

  private:
    DXClusterConnection& connection_;
};

// Generous for a loaded machine; on failure says which status was last seen.
::testing::AssertionResult waitForStatus(const DXClusterConnection& connection, const QString& status)
{
    if (test::waitUntil([&] { return connection.status() == status; }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited for \"" << status.toStdString() << "\", last status \""
                                         << connection.status().toStdString() << "\"";
}

// Callsigns of the kept spots in list order, front first.
QStringList spotCalls(const DXClusterConnection& connection)
{
    QStringList calls;
    for (const DXSpot& spot : connection.spots())
        calls.append(spot.call);
    return calls;
}

TEST(DXClusterConnection, SendsTheCallsignOnceAtTheLoginPromptAndListens)
{
    LoopbackClusterNode node(LoopbackClusterNode::transcript("login_session.txt"));
    DXClusterConnection connection;
    StatusLog log(connection);
    EXPECT_EQ(connection.status(), "Disconnected");

    connection.connect("  127.0.0.1 ", node.port(), " q9xyz");
    // The Connecting status is already set when connect returns, before any event runs.
    EXPECT_EQ(connection.status(), QString("Connecting to 127.0.0.1:%1\u2026").arg(node.port()));
    ASSERT_TRUE(waitForStatus(connection, "Cluster closed the connection."));

    EXPECT_EQ(node.received(), "Q9XYZ\r\n");
    // Exactly four distinct statuses, in order. Any extra transition would lengthen this list and
    // fail the comparison.
    EXPECT_EQ(log.texts, (QStringList{QString("Connecting to 127.0.0.1:%1\u2026").arg(node.port()),
                                      waitingForPrompt, callsignSent, "Cluster closed the connection."}));
    EXPECT_EQ(spotCalls(connection), (QStringList{"Q4GHI", "Q1ABC"}));
    EXPECT_EQ(connection.spots().first().spotter, "Q3DEF");
    // The front spot's 14,074.5 kHz is held in Hz as 14,074,500.
    EXPECT_EQ(connection.spots().first().frequencyHz, 14'074'500);
    EXPECT_FALSE(connection.connected());
    EXPECT_EQ(connection.callsign(), "Q9XYZ");
}

TEST(DXClusterConnection, PasswordPromptBeforeLoginEndsTheSession)
{
    LoopbackClusterNode node(LoopbackClusterNode::transcript("password_prompt.txt"));
    DXClusterConnection connection;
    connection.connect("127.0.0.1", node.port(), "Q9XYZ");
    ASSERT_TRUE(waitForStatus(connection, "Cluster requested a password; disconnected."));
    EXPECT_FALSE(connection.connected());
    // The node counts the client close on its own schedule, so the test waits for it. The empty
    // received buffer shows the callsign was never sent.
    ASSERT_TRUE(test::waitUntil([&] { return node.clientClosedCount() == 1; }))
        << "clients closed: " << node.clientClosedCount();
    EXPECT_EQ(node.received(), "");
}

TEST(DXClusterConnection, PasswordLineKeepsEarlierSpotsAndReadsNoFurther)
{
    LoopbackClusterNode node(LoopbackClusterNode::transcript("spot_then_password.txt"));
    DXClusterConnection connection;
    connection.connect("127.0.0.1", node.port(), "Q9XYZ");
    ASSERT_TRUE(
        waitForStatus(connection, "Cluster requested a password; disconnected. Use a callsign-only node."));
    // The spot that came before the password line stays listed, and the callsign had already gone
    // out at the earlier prompt.
    EXPECT_EQ(spotCalls(connection), QStringList{"Q1ABC"});
    EXPECT_EQ(node.received(), "Q9XYZ\r\n");
}

TEST(DXClusterConnection, NodeWithoutPromptIsLeftWhenTheGuardFires)
{
    LoopbackClusterNode node(LoopbackClusterNode::transcript("silent.txt"));
    DXClusterConnection connection;
    // Shortens the prompt guard to 300 ms so the silent node trips it quickly.
    connection.setPromptGuard(std::chrono::milliseconds(300));
    connection.connect("127.0.0.1", node.port(), "Q9XYZ");
    ASSERT_TRUE(waitForStatus(connection, waitingForPrompt));
    ASSERT_TRUE(waitForStatus(connection, "No callsign prompt within 20 seconds; disconnected."));
    EXPECT_FALSE(connection.connected());
    EXPECT_EQ(node.received(), "");
}

TEST(DXClusterConnection, GuardHasNoEffectOnceTheCallsignWasSent)
{
    LoopbackClusterNode node(LoopbackClusterNode::parseTranscript("> login: \n< \\r\\n\n"));
    DXClusterConnection connection;
    connection.setPromptGuard(std::chrono::milliseconds(300));
    connection.connect("127.0.0.1", node.port(), "Q9XYZ");
    ASSERT_TRUE(waitForStatus(connection, callsignSent));
    // 500 ms outlasts the 300 ms guard, so a guard still armed would have changed the status by
    // now.
    QTest::qWait(500);
    EXPECT_EQ(connection.status(), callsignSent);
    EXPECT_TRUE(connection.connected());
    connection.disconnect();
    // disconnect sets its status at once, with no wait.
    EXPECT_EQ(connection.status(), "Disconnected by operator.");
    EXPECT_FALSE(connection.connected());
}

TEST(DXClusterConnection, KeepsTheNewest200SpotsEachOnce)
{
    QString script = "> login: \n< \\r\\n\n";
    for (int i = 0; i < 201; ++i)
        script += QString("> DX de Q2XYZ: %1.0 Q1ABC FT8 {now}Z\\r\\n\n").arg(7000 + i);
    script += "> DX de Q3DEF: 7100.0 Q1ABC another spotter {now}Z\\r\\n\nclose\n";
    LoopbackClusterNode node(LoopbackClusterNode::parseTranscript(script));
    DXClusterConnection connection;
    connection.connect("127.0.0.1", node.port(), "Q9XYZ");
    ASSERT_TRUE(waitForStatus(connection, "Cluster closed the connection."));
    ASSERT_EQ(connection.spots().size(), DXSpotParser::maximumSpots);
    // The 201st spot pushed out the earliest (7,000 kHz); the repeated 7,100 kHz spot moved to the front.
    EXPECT_EQ(connection.spots().first().frequencyHz, 7'100'000);
    EXPECT_EQ(connection.spots().first().spotter, "Q3DEF");
    // Trace: after the 201 spots, the list runs from 7,200 down to 7,001. Taking 7,100 out and
    // putting it first leaves 7,200 second and 7,001 last, 200 spots in all.
    EXPECT_EQ(connection.spots().at(1).frequencyHz, 7'200'000);
    EXPECT_EQ(connection.spots().last().frequencyHz, 7'001'000);

    // clearSpots empties the list at once.
    connection.clearSpots();
    EXPECT_TRUE(connection.spots().isEmpty());
}

// The list as the rule makes it, spot by spot (the one of the same identity taken out, the new one in front,
// the newest 200 kept), against what the connection kept from a session of repeats, among them spots pushed
// out and sent again, and spots repeated while listed.
TEST(DXClusterConnection, KeepsWhatTheRuleKeepsOverASessionOfRepeats)
{
    QString script = "> login: \n< \\r\\n\n";
    QList<int> sent;
    for (int i = 0; i < 700; ++i) {
        // Offsets step by 37 modulo 260, so all 260 offsets come round before any repeats, and
        // every fifth spot adds i % 3. For example, i = 5 gives 7000 + 185 + 2 = 7,187 kHz.
        // Roughly 260 frequencies over 700 spots, with only 200 kept, makes spots fall out and
        // come back.
        const int kHz = 7000 + (i * 37) % 260 + (i % 5 == 0 ? (i % 3) : 0);
        sent.append(kHz);
        // One time for all, so a spot's identity is its frequency for the whole session.
        script += QString("> DX de Q2XYZ: %1.0 Q1ABC FT8 1200Z\\r\\n\n").arg(kHz);
    }
    script += "close\n";
    LoopbackClusterNode node(LoopbackClusterNode::parseTranscript(script));
    DXClusterConnection connection;
    connection.connect("127.0.0.1", node.port(), "Q9XYZ");
    ASSERT_TRUE(waitForStatus(connection, "Cluster closed the connection."));
    QList<qint64> expected;
    for (const int kHz : sent) {
        // Frequencies are compared in Hz, 1000 times the kHz sent.
        expected.removeAll(qint64(kHz) * 1000);
        expected.prepend(qint64(kHz) * 1000);
        expected.resize(std::min<qsizetype>(expected.size(), DXSpotParser::maximumSpots));
    }
    QList<qint64> kept;
    for (const DXSpot& spot : connection.spots())
        kept.append(spot.frequencyHz);
    // The comparison checks both which spots survive and their order from front to back.
    EXPECT_EQ(kept, expected);
}

// A hostile node: each spot's comment a letter with 440 combining accents (933-byte lines, under the line
// limit), among ordinary spots and one at the bound of 30 marks. Only the hostile ones are refused, and
// silently, as any other bad line; the session goes on.
TEST(DXClusterConnection, SpotsBeyondTheCombiningMarkBoundAreRefused)
{
    const QString hostile = "DX de Q2XYZ:    14074.0  Q1H{n}        FT8 a{U+0301*440}  {now}Z";
    const QString ordinary = "DX de Q2XYZ:     7074.0  Q1K{n}        FT8 -12 dB  {now}Z";
    // Each of the 150 repetitions carries one hostile and one ordinary spot. A single spot at
    // exactly 30 marks follows them.
    const QString script = "> login: \n< \\r\\n\nrepeat 150 0 " + hostile + "\\r\\n" + ordinary +
                           "\\r\\n\n> DX de Q3DEF: 21074.0 Q1EDGE FT8 e{U+0301*30} {now}Z\\r\\n\nclose\n";
    // Within the line limit, so the parser is what refuses them.
    const QByteArray hostileBytes = LoopbackClusterNode::parseTranscript("> " + hostile).first().bytes;
    ASSERT_GT(hostileBytes.size(), 900);
    ASSERT_LE(hostileBytes.size(), DXClusterFeed::maximumLineBytes);
    LoopbackClusterNode node(LoopbackClusterNode::parseTranscript(script));
    DXClusterConnection connection;
    StatusLog log(connection);
    connection.connect("127.0.0.1", node.port(), "Q9XYZ");
    ASSERT_TRUE(waitForStatus(connection, "Cluster closed the connection."));

    // 151 = 150 ordinary spots plus the edge spot: every hostile spot is refused and none of the
    // others.
    ASSERT_EQ(connection.spots().size(), 151);
    EXPECT_EQ(connection.spots().first().call, "Q1EDGE");
    EXPECT_EQ(connection.spots().first().comment, "FT8 e" + QString(30, QChar(0x0301)));
    for (const DXSpot& spot : connection.spots().mid(1))
        ASSERT_TRUE(spot.call.startsWith("Q1K") && spot.comment == "FT8 -12 dB") << spot.call.toStdString();
    EXPECT_EQ(log.texts, (QStringList{QString("Connecting to 127.0.0.1:%1\u2026").arg(node.port()),
                                      waitingForPrompt, callsignSent, "Cluster closed the connection."}));
}

TEST(DXClusterConnection, RefusedPortIsAConnectionFailure)
{
    QTcpServer closed;
    // Port 0 lets the system pick a free port, which is closed again before connecting, so nothing
    // listens there.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    DXClusterConnection connection;
    connection.connect("127.0.0.1", port, "Q9XYZ");
    // Only the prefix is checked; the test does not fix the text after it.
    ASSERT_TRUE(test::waitUntil([&] {
        return connection.status().startsWith("Cluster connection failed: ");
    })) << connection.status().toStdString();
    EXPECT_FALSE(connection.connected());
}

TEST(DXClusterConnection, RefusesInvalidInputsAndClosesTheEarlierSession)
{
    LoopbackClusterNode node(LoopbackClusterNode::parseTranscript("> Welcome\\r\\n\n"));
    const struct {
        QString host;
        quint16 port;
        QString call;
    } cases[] = {
        {"", 7300, "Q9XYZ"},
        {QString(254, 'a'), 7300, "Q9XYZ"},
        {"a..b", 7300, "Q9XYZ"},
        {"host:1", 7300, "Q9XYZ"},
        {"my_host", 7300, "Q9XYZ"},
        {"127.0.0.1", 0, "Q9XYZ"},
        {"127.0.0.1", 7300, "Q1ABC/P"},
        {"127.0.0.1", 7300, "QABCD"},
        {"127.0.0.1", 7300, ""},
    };
    for (const auto& c : cases) {
        DXClusterConnection connection;
        // Each case first opens a session and waits for its prompt status, so the invalid connect
        // must also close that earlier session.
        connection.connect("127.0.0.1", node.port(), "Q9XYZ");
        ASSERT_TRUE(waitForStatus(connection, waitingForPrompt));
        connection.connect(c.host, c.port, c.call);
        // The invalid-input status is checked straight after connect, with no event processing in
        // between.
        EXPECT_EQ(connection.status(), invalidInput)
            << c.host.toStdString() << " " << c.port << " " << c.call.toStdString();
        EXPECT_FALSE(connection.connected());
    }
    // One close and one connection per case at the node: every earlier session was closed, and no
    // invalid connect opened a connection.
    ASSERT_TRUE(test::waitUntil([&] { return node.clientClosedCount() == int(std::size(cases)); }))
        << "clients closed: " << node.clientClosedCount();
    EXPECT_EQ(node.connectionCount(), int(std::size(cases)));
}

TEST(DXClusterConnection, ReconnectIgnoresTheOldSocket)
{
    LoopbackClusterNode first(LoopbackClusterNode::parseTranscript(
        "> login: \n< \\r\\n\npause 300\n> DX de Q2XYZ: 7074.0 Q1OLD FT8 {now}Z\\r\\n\n"));
    LoopbackClusterNode second(LoopbackClusterNode::parseTranscript("> Welcome\\r\\n\n"));
    DXClusterConnection connection;
    connection.connect("127.0.0.1", first.port(), "Q9XYZ");
    ASSERT_TRUE(waitForStatus(connection, callsignSent));
    connection.connect("127.0.0.1", second.port(), "Q9XYZ");
    ASSERT_TRUE(waitForStatus(connection, waitingForPrompt));
    // 500 ms covers the first node's 300 ms pause and the Q1OLD spot after it, which must reach
    // neither the status nor the list.
    QTest::qWait(500);
    EXPECT_EQ(connection.status(), waitingForPrompt);
    EXPECT_TRUE(connection.spots().isEmpty());
    // The replaced socket was closed: the first node counts one client close.
    EXPECT_EQ(first.clientClosedCount(), 1);
}

// A link whose completions the test fires itself, to deliver them late.
class HeldLink : public DXClusterLink
{
  public:
    // Each override only stores what it is given, so the test decides when, and with what result,
    // each completion runs.
    void start(StateHandler handler) override { state = std::move(handler); }
    void receive(qsizetype, ReceiveCompletion completion) override { receiver = std::move(completion); }
    void send(const QByteArray& bytes, SendCompletion completion) override
    {
        // Sent bytes accumulate, so a second callsign send would show up as a doubled string.
        sent += bytes;
        sender = std::move(completion);
    }
    // Cancelling only records the call; the stored handlers stay callable.
    void cancel() override { cancelled = true; }

    StateHandler state;
    ReceiveCompletion receiver;
    SendCompletion sender;
    QByteArray sent;
    bool cancelled = false;
};

class LateCallbacks : public ::testing::Test
{
  protected:
    LateCallbacks()
    {
        // Every connect gets a new HeldLink. links keeps QPointer entries to them, which become
        // null once a link is destroyed.
        connection.setLinkFactory([this](const QString&, quint16) {
            auto link = std::make_unique<HeldLink>();
            links.append(link.get());
            return link;
        });
    }
    // Runs pending events, so any posted work takes effect before the next check.
    void settle() { QCoreApplication::processEvents(); }

    DXClusterConnection connection;
    QList<QPointer<HeldLink>> links;
};

TEST_F(LateCallbacks, OldSessionCannotWriteOverTheNewOne)
{
    connection.connect("node.example", 7300, "Q9XYZ");
    HeldLink& old = *links.first();
    // A session starts here by reporting ready, then delivering a login prompt, which makes the
    // connection send the callsign.
    old.state(DXClusterLink::State::ready, {});
    settle();
    old.receiver("login: ", false, std::nullopt);
    settle();
    ASSERT_EQ(old.sent, "Q9XYZ\r\n");
    // Keep the old session's handlers: the link itself goes with its session.
    const auto oldState = old.state;
    const auto oldSend = old.sender;
    const auto oldReceive = old.receiver;

    connection.connect("node.example", 7300, "Q9XYZ");
    // A second connect cancels the first link.
    EXPECT_TRUE(old.cancelled);
    links.last()->state(DXClusterLink::State::ready, {});
    settle();
    ASSERT_EQ(connection.status(), waitingForPrompt);

    // The cancelled session's saved completions now fire late: a send result, a spot and a
    // failure. None may change the new session's status, its connected state or the spot list.
    oldSend(std::nullopt);
    oldReceive("DX de Q2XYZ: 7074.0 Q1OLD FT8 1200Z\r\n", true, std::nullopt);
    oldState(DXClusterLink::State::failed, "Connection reset");
    settle();
    EXPECT_EQ(connection.status(), waitingForPrompt);
    EXPECT_TRUE(connection.connected());
    EXPECT_TRUE(connection.spots().isEmpty());
}

TEST_F(LateCallbacks, FailedSendOnlySetsItsStatus)
{
    connection.connect("node.example", 7300, "Q9XYZ");
    HeldLink& link = *links.first();
    link.state(DXClusterLink::State::ready, {});
    settle();
    link.receiver("Welcome\r\n", false, std::nullopt);
    settle();
    // A greeting without a prompt sends nothing. "Your call: " then counts as a prompt.
    EXPECT_TRUE(link.sent.isEmpty());
    link.receiver("Your call: ", false, std::nullopt);
    settle();
    // A send error shows in the status but leaves the session connected and the link uncancelled.
    link.sender(QString("Broken pipe"));
    settle();
    EXPECT_EQ(connection.status(), "Could not send callsign: Broken pipe");
    EXPECT_TRUE(connection.connected());
    EXPECT_FALSE(link.cancelled);

    // A later login prompt is not answered again.
    link.receiver("\r\nlogin: ", false, std::nullopt);
    settle();
    EXPECT_EQ(link.sent, "Q9XYZ\r\n");
    EXPECT_TRUE(connection.connected());
    // A receive error is what ends the session, with its text carried into the status.
    link.receiver({}, false, QString("Connection reset by peer"));
    settle();
    EXPECT_EQ(connection.status(), "Cluster disconnected: Connection reset by peer");
    EXPECT_FALSE(connection.connected());
}

TEST_F(LateCallbacks, PasswordPromptAfterTheLoginEndsTheSession)
{
    // The prompt may come whole or in pieces, right after the login or after some spots.
    const QList<QByteArrayList> cases{
        {"Password: "},
        {"pass", "WORD: "},
        {"DX de Q2XYZ: 7074.0 Q1ABC FT8 1200Z\r\n", "Your password"},
    };
    // The one connection is reused; each connect starts over on a new link, taken from
    // links.last().
    for (const QByteArrayList& chunks : cases) {
        connection.connect("node.example", 7300, "Q9XYZ");
        HeldLink& link = *links.last();
        link.state(DXClusterLink::State::ready, {});
        settle();
        link.receiver("login: ", false, std::nullopt);
        settle();
        // Completing the send without error moves the status to callsignSent before the password
        // chunks arrive.
        link.sender(std::nullopt);
        settle();
        ASSERT_EQ(connection.status(), callsignSent);
        for (const QByteArray& chunk : chunks) {
            // Fails with the chunk list if no receive completion is stored.
            ASSERT_TRUE(link.receiver) << chunks.join('|').toStdString();
            link.receiver(chunk, false, std::nullopt);
            settle();
        }
        // A whole prompt, a prompt split mid-word in mixed case, and a prompt after a spot all end
        // the session with the same status.
        EXPECT_EQ(connection.status(), "Cluster requested a password; disconnected.")
            << chunks.join('|').toStdString();
        EXPECT_TRUE(link.cancelled);
        EXPECT_FALSE(connection.connected());
        // Only the first callsign was ever sent.
        EXPECT_EQ(link.sent, "Q9XYZ\r\n");
    }
}

TEST(DXClusterConnection, FloodIsHeldToABoundedBufferAndTheNewestSpotsShow)
{
    // Each repetition: a line too long to read, dropped whole, then a spot of its own call.
    const QByteArray junk(1'500, 'x');
    const QString flood = "flood 200000000 " + junk + "\\r\\nDX de Q2XYZ: 14074.0 Q1F{n} FT8 {now}Z\\r\\n";
    LoopbackClusterNode node(LoopbackClusterNode::parseTranscript(
        "> login: \n< \\r\\n\n" + flood + "\n> \\r\\nDX de Q2XYZ: 7074.0 Q1NEW FT8 {now}Z\\r\\n\n"));
    DXClusterConnection connection;
    qsizetype mostHeld = 0;
    // Records the largest heldBytes seen at any change, checked against the bound once the loop
    // ends.
    QObject::connect(&connection, &DXClusterConnection::changed,
                     [&] { mostHeld = std::max(mostHeld, connection.heldBytes()); });
    connection.connect("127.0.0.1", node.port(), "Q9XYZ");
    // A running event loop, as in the application: a wait that sleeps between passes would pace the flood.
    QEventLoop loop;
    const auto newestShown = [&] {
        return !connection.spots().isEmpty() && connection.spots().first().call == "Q1NEW";
    };
    QObject::connect(&connection, &DXClusterConnection::changed, &loop, [&] {
        // Quits once Q1NEW is at the front or the session has dropped; the 300-second timer is
        // only a fallback.
        if (newestShown() || !connection.connected())
            loop.quit();
    });
    QTimer::singleShot(300'000, &loop, &QEventLoop::quit);
    loop.exec();
    const bool newest = newestShown();
    ASSERT_TRUE(newest) << "last status " << connection.status().toStdString() << ", "
                        << connection.spots().size() << " spots, front "
                        << (connection.spots().isEmpty() ? ""
                                                         : connection.spots().first().call.toStdString());
    // Held bytes may exceed maximumHeldBytes by at most one line's worth, maximumLineBytes.
    EXPECT_LE(mostHeld, DXClusterLink::maximumHeldBytes + DXClusterFeed::maximumLineBytes);
    // The list is full at maximumSpots, with Q1NEW first and a flood spot behind it, and the
    // session is still in callsignSent.
    EXPECT_EQ(connection.spots().size(), DXSpotParser::maximumSpots);
    EXPECT_TRUE(connection.spots().at(1).call.startsWith("Q1F"));
    EXPECT_EQ(connection.status(), callsignSent);
    EXPECT_EQ(node.received(), "Q9XYZ\r\n");
}

} // namespace
} // namespace velmo
