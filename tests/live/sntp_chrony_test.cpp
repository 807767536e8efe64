// The probe against a real NTP server: chrony serving 127.0.0.1 on a high port, its own clock untouched.
#include "live/sntp_clock_probe.h"

#include "loopback_chrony.h"
#include "sntp_scripted_peer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace velmo::sntp_chrony_test
{
namespace
{

using namespace SNTPClockProbe;
using namespace std::chrono_literals;

using test::LoopbackChrony;

TEST(SNTPChrony, LoopbackServerGivesAStratum10ReadingCloseToThisClock)
{
    LoopbackChrony chrony;
    ASSERT_TRUE(chrony.error().empty()) << chrony.error();

    // The server needs a moment after start before it answers.
    Outcome outcome = Outcome::of(Outcome::Kind::unavailable);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline && chrony.running()) {
        outcome = check(QStringLiteral("127.0.0.1"), chrony.port(), 500);
        if (outcome.kind == Outcome::Kind::reading)
            break;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_EQ(outcome.kind, Outcome::Kind::reading)
        << outcome.description().toStdString() << "\nchronyd log:\n"
        << chrony.log().toStdString();
    EXPECT_EQ(outcome.reading->stratum, 10);
    EXPECT_LT(std::abs(outcome.reading->offsetSeconds), 0.050);
    EXPECT_LT(outcome.reading->roundTripSeconds, 0.020);
    EXPECT_TRUE(outcome.description().contains(QStringLiteral("stratum 10")));
}

// Forwards each request to chronyd and sends back, first, a datagram of garbage and then chronyd's answer.
std::vector<test::Bytes> garbageThenChrony(const test::Bytes& request, std::uint16_t chronyPort)
{
    const int descriptor = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(chronyPort);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<test::Bytes> datagrams{test::Bytes(48, 0x5A)};
    if (::connect(descriptor, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0 &&
        ::send(descriptor, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
        pollfd entry{descriptor, POLLIN, 0};
        test::Bytes answer(512);
        if (::poll(&entry, 1, 1000) > 0) {
            const ssize_t got = ::recv(descriptor, answer.data(), answer.size(), 0);
            if (got > 0) {
                answer.resize(static_cast<std::size_t>(got));
                datagrams.push_back(answer);
            }
        }
    }
    ::close(descriptor);
    return datagrams;
}

TEST(SNTPChrony, GarbageAheadOfTheServersAnswerIsSkipped)
{
    LoopbackChrony chrony;
    ASSERT_TRUE(chrony.error().empty()) << chrony.error();
    const std::uint16_t chronyPort = chrony.port();
    test::ScriptedUDPPeer relay{test::ScriptedUDPPeer::Datagrams(
        [chronyPort](const test::Bytes& request) { return garbageThenChrony(request, chronyPort); })};

    Outcome outcome = Outcome::of(Outcome::Kind::unavailable);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline && chrony.running()) {
        outcome = check(QStringLiteral("127.0.0.1"), relay.port(), 1500);
        if (outcome.kind == Outcome::Kind::reading)
            break;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_EQ(outcome.kind, Outcome::Kind::reading)
        << outcome.description().toStdString() << "\nchronyd log:\n"
        << chrony.log().toStdString();
    EXPECT_EQ(outcome.reading->stratum, 10);
    EXPECT_LT(std::abs(outcome.reading->offsetSeconds), 0.050);
}

} // namespace
} // namespace velmo::sntp_chrony_test
