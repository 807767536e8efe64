// The probe against a scripted UDP server on 127.0.0.1.
#include "live/clock/sntp_clock_probe.h"

#include "live/sntp_scripted_peer.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace velmo::sntp_exchange_test
{
namespace
{

using namespace SNTPClockProbe;
using Kind = Outcome::Kind;
using test::Bytes;
using test::ScriptedUDPPeer;
using test::serverReply;

const QString loopback = QStringLiteral("127.0.0.1");

// The system clocks with the wall clock moved to another time (and, from its `jumpAfter`th reading on,
// moved again by `jump`).
Clocks shiftedClocks(double wallShift, double jump = 0, int jumpAfter = 1)
{
    const Clocks system = Clocks::system();
    auto readings = std::make_shared<std::atomic<int>>(0);
    return {[=] { return system.wallNow() + wallShift + ((*readings)++ >= jumpAfter ? jump : 0); },
            system.uptimeNow};
}

// The scripted server stamps the request exactly `trueOffset` ahead of the client, but the client may read
// the reply late: the offset then errs by at most half the round trip the probe measured, plus what the
// stamps carry themselves (2^-32 s on the wire, a few steps of a double near 2040's seconds).
void expectOffsetWithinExchange(const SNTPClockReading& reading, double trueOffset, const char* what = "")
{
    constexpr double stampError = 1e-5;
    EXPECT_NEAR(reading.offsetSeconds, trueOffset, reading.roundTripSeconds / 2 + stampError)
        << what << " (round trip " << reading.roundTripSeconds << " s)";
}

TEST(SNTPExchange, ReadsAnAnsweringServer)
{
    ScriptedUDPPeer peer([](const Bytes& request) { return serverReply(request, 0.25); });
    const double before = Clocks::system().wallNow();
    const Outcome outcome = check(loopback, peer.port());
    ASSERT_EQ(outcome.kind, Kind::reading) << outcome.description().toStdString();
    EXPECT_GE(outcome.reading->roundTripSeconds, 0.0);
    expectOffsetWithinExchange(*outcome.reading, 0.25);
    EXPECT_EQ(outcome.reading->stratum, 2);
    EXPECT_GE(outcome.reading->observedAt, before);
    EXPECT_EQ(peer.requestsSeen(), 1);
}

TEST(SNTPExchange, FaultyRepliesAreInvalid)
{
    const struct {
        const char* fault;
        std::function<void(Bytes&)> spoil;
    } cases[] = {
        {"leap indicator 3", [](Bytes& r) { r[0] = 0xE4; }},
        {"mode 5", [](Bytes& r) { r[0] = 0x25; }},
        {"version 2", [](Bytes& r) { r[0] = 0x14; }},
        {"stratum 0", [](Bytes& r) { r[1] = 0; }},
        {"stratum 16", [](Bytes& r) { r[1] = 16; }},
        {"wrong originate", [](Bytes& r) { r[31] ^= 0x80; }},
        {"zero receive time", [](Bytes& r) { std::fill(r.begin() + 32, r.begin() + 40, 0); }},
        {"47 bytes", [](Bytes& r) { r.resize(47); }},
        {"4 bytes", [](Bytes& r) { r.resize(4); }},
    };
    for (const auto& c : cases) {
        ScriptedUDPPeer peer([&](const Bytes& request) {
            Bytes reply = serverReply(request);
            c.spoil(reply);
            return reply;
        });
        // An invalid reply keeps the check waiting for a valid one until the timeout.
        EXPECT_EQ(check(loopback, peer.port(), 600).kind, Kind::invalidReply) << c.fault;
    }
    ScriptedUDPPeer longer([](const Bytes& request) {
        Bytes reply = serverReply(request);
        reply.resize(60, 0xAB);
        return reply;
    });
    EXPECT_EQ(check(loopback, longer.port()).kind, Kind::reading) << "60 bytes read from the first 48";
}

TEST(SNTPExchange, DatagramsBeforeTheRealReplyAreSkipped)
{
    const struct {
        const char* before;
        std::function<Bytes(const Bytes& request)> datagram;
    } cases[] = {
        {"garbage", [](const Bytes&) { return Bytes(48, 0x5A); }},
        {"4 bytes", [](const Bytes&) { return Bytes(4, 0x24); }},
        {"an answer to another request",
         [](const Bytes& request) {
             Bytes other = serverReply(request);
             other[31] ^= 0x01;
             return other;
         }},
        {"an unsynchronised answer",
         [](const Bytes& request) {
             Bytes other = serverReply(request);
             other[0] = 0xE4;
             return other;
         }},
    };
    for (const auto& c : cases) {
        ScriptedUDPPeer peer{ScriptedUDPPeer::Datagrams([&](const Bytes& request) {
            return std::vector<Bytes>{c.datagram(request), c.datagram(request), serverReply(request, 0.25)};
        })};
        const Outcome outcome = check(loopback, peer.port());
        ASSERT_EQ(outcome.kind, Kind::reading) << c.before << ": " << outcome.description().toStdString();
        expectOffsetWithinExchange(*outcome.reading, 0.25, c.before);
    }

    // Only invalid datagrams until the deadline: the reply is invalid, not missing.
    ScriptedUDPPeer garbage(
        ScriptedUDPPeer::Datagrams([](const Bytes&) { return std::vector<Bytes>{Bytes(48, 0x5A)}; }));
    EXPECT_EQ(check(loopback, garbage.port(), 600).kind, Kind::invalidReply);
}

TEST(SNTPExchange, AClockDecadesOffGetsItsOffset)
{
    constexpr double fiftyYears = 50 * 365.25 * 86400;
    ScriptedUDPPeer ahead([&](const Bytes& request) { return serverReply(request, fiftyYears); });
    const Outcome fifty = check(loopback, ahead.port());
    ASSERT_EQ(fifty.kind, Kind::reading) << fifty.description().toStdString();
    // The server answers at once, so the offset is its lead less half the round trip.
    EXPECT_NEAR(fifty.reading->offsetSeconds + fifty.reading->roundTripSeconds / 2, fiftyYears, 1e-3);

    // A machine whose clock was reset to 1970-01-02 asks a server that keeps today's time.
    const double sinceReset = Clocks::system().wallNow() - 86400;
    ScriptedUDPPeer today([&](const Bytes& request) { return serverReply(request, sinceReset); });
    const Clocks resetClocks = shiftedClocks(-sinceReset);
    const double resetBefore = resetClocks.wallNow();
    const Outcome reset = check(loopback, today.port(), 3000, resetClocks);
    ASSERT_EQ(reset.kind, Kind::reading) << reset.description().toStdString();
    EXPECT_NEAR(reset.reading->offsetSeconds + reset.reading->roundTripSeconds / 2, sinceReset, 1e-3);
    EXPECT_GE(reset.reading->observedAt, resetBefore);
    EXPECT_LE(reset.reading->observedAt, resetClocks.wallNow());
    // The card's offset sentence, with the offset in whole milliseconds.
    const QRegularExpressionMatch sentence =
        QRegularExpression(
            QStringLiteral("^Server estimate: (\\d+) ms ahead of this Mac\\. Round trip: \\d+ ms "
                           "· stratum 2\\."))
            .match(reset.description());
    ASSERT_TRUE(sentence.hasMatch()) << reset.description().toStdString();
    EXPECT_NEAR(sentence.captured(1).toDouble(), reset.reading->offsetSeconds * 1000, 1);
}

TEST(SNTPExchange, SilentOrAbsentServerIsUnavailable)
{
    ScriptedUDPPeer silent([](const Bytes&) { return std::nullopt; });
    EXPECT_EQ(check(loopback, silent.port(), 150).kind, Kind::unavailable);
    EXPECT_EQ(silent.requestsSeen(), 1);

    // A port nobody listens on answers with "connection refused": no server there, not a bad reply.
    std::uint16_t closedPort;
    {
        ScriptedUDPPeer gone([](const Bytes&) { return std::nullopt; });
        closedPort = gone.port();
    }
    const Outcome refused = check(loopback, closedPort, 3000);
    EXPECT_EQ(refused.kind, Kind::unavailable) << refused.description().toStdString();
}

TEST(SNTPExchange, WallClockJumpDuringTheExchangeIsReported)
{
    ScriptedUDPPeer peer([](const Bytes& request) { return serverReply(request); });
    EXPECT_EQ(check(loopback, peer.port(), 3000, shiftedClocks(0, 1.0)).kind, Kind::clockChanged);
    EXPECT_EQ(check(loopback, peer.port(), 3000, shiftedClocks(0, -1.0)).kind, Kind::clockChanged);
    EXPECT_EQ(check(loopback, peer.port(), 3000, shiftedClocks(0, 0.01)).kind, Kind::reading);
}

TEST(SNTPExchange, WorksAfterThe2036EraWrap)
{
    // 2040-06-01: the timestamps on the wire have wrapped into the second NTP era.
    const double in2040 = 2'222'121'600.0;
    const Clocks clocks = shiftedClocks(in2040 - Clocks::system().wallNow());
    ScriptedUDPPeer peer([](const Bytes& request) { return serverReply(request, -0.5); });
    const double before = clocks.wallNow();
    const Outcome outcome = check(loopback, peer.port(), 3000, clocks);
    ASSERT_EQ(outcome.kind, Kind::reading);
    expectOffsetWithinExchange(*outcome.reading, -0.5);
    EXPECT_GE(outcome.reading->observedAt, before);
    EXPECT_LE(outcome.reading->observedAt, clocks.wallNow());
}

TEST(SNTPExchange, MalformedAddressesSendNothing)
{
    ScriptedUDPPeer peer([](const Bytes& request) { return serverReply(request); });
    for (const char* text : {"", "1..2.3", "127.0.0", "127.0.0.1.", "127.0.0.1x", "127.0.0.256", "localhost"})
        EXPECT_EQ(check(QString::fromUtf8(text), peer.port()).kind, Kind::invalidAddress)
            << '"' << text << '"';
    EXPECT_EQ(peer.requestsSeen(), 0);

    // The same server is reached through a well-formed address with spaces and a line break around it.
    EXPECT_EQ(check(QStringLiteral("  127.0.0.1\r\n"), peer.port()).kind, Kind::reading);
    EXPECT_EQ(peer.requestsSeen(), 1);
}

} // namespace
} // namespace velmo::sntp_exchange_test
