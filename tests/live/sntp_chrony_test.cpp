// The probe against a real NTP server: chrony serving 127.0.0.1 on a high port, its own clock untouched.
#include "live/clock/sntp_clock_probe.h"

#include "loopback_chrony.h"
#include "sntp_scripted_peer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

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
    // Generous: on a loaded machine chronyd may take seconds to answer its first request.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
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
    // The server reads this same clock, so the offset is zero within the asymmetry the round trip allows
    // (however slow a loaded machine makes the exchange).
    EXPECT_GE(outcome.reading->roundTripSeconds, 0.0);
    EXPECT_LE(std::abs(outcome.reading->offsetSeconds), outcome.reading->roundTripSeconds / 2 + 0.001)
        << "offset " << outcome.reading->offsetSeconds << " s, round trip "
        << outcome.reading->roundTripSeconds << " s";
    EXPECT_TRUE(outcome.description().contains(QStringLiteral("stratum 10")));
}

// chronyd's answer to the request, when it gives one within a second.
std::optional<test::Bytes> chronyAnswer(const test::Bytes& request, std::uint16_t chronyPort)
{
    const int descriptor = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(chronyPort);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::optional<test::Bytes> answer;
    if (::connect(descriptor, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0 &&
        ::send(descriptor, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
        pollfd entry{descriptor, POLLIN, 0};
        test::Bytes bytes(512);
        if (::poll(&entry, 1, 1000) > 0) {
            const ssize_t got = ::recv(descriptor, bytes.data(), bytes.size(), 0);
            if (got > 0) {
                bytes.resize(static_cast<std::size_t>(got));
                answer = bytes;
            }
        }
    }
    ::close(descriptor);
    return answer;
}

// chronyd behind a relay that reshapes its answers into the datagrams the probe receives.
TEST(SNTPChrony, RelayedAnswers)
{
    constexpr double fiftyYears = 50 * 365.25 * 86400;
    const struct {
        const char* name;
        std::function<std::vector<test::Bytes>(test::Bytes answer)> reshape;
        Outcome::Kind expected;
        double offset;
    } cases[] = {
        {"garbage ahead of the answer",
         [](test::Bytes answer) {
             return std::vector<test::Bytes>{test::Bytes(48, 0x5A), answer};
         },
         Outcome::Kind::reading, 0},
        {"answer moved fifty years ahead",
         [=](test::Bytes answer) {
             for (const std::size_t position : {32, 40})
                 test::putNTPStamp(answer, position,
                                   test::ntpStamp(answer, position) + test::ntpInterval(fiftyYears));
             return std::vector<test::Bytes>{answer};
         },
         Outcome::Kind::reading, fiftyYears},
    };
    LoopbackChrony chrony;
    ASSERT_TRUE(chrony.error().empty()) << chrony.error();
    const std::uint16_t chronyPort = chrony.port();
    for (const auto& c : cases) {
        std::atomic<int> answered = 0;
        test::ScriptedUDPPeer relay{test::ScriptedUDPPeer::Datagrams([&](const test::Bytes& request) {
            const std::optional<test::Bytes> answer = chronyAnswer(request, chronyPort);
            if (!answer)
                return std::vector<test::Bytes>{};
            ++answered;
            return c.reshape(*answer);
        })};
        // The server needs a moment after start before it answers.
        Outcome outcome = Outcome::of(Outcome::Kind::unavailable);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline && chrony.running()) {
            outcome = check(QStringLiteral("127.0.0.1"), relay.port(), 1500);
            if (answered > 0)
                break;
            std::this_thread::sleep_for(100ms);
        }
        ASSERT_GT(answered, 0) << c.name << ": chronyd never answered; log:\n" << chrony.log().toStdString();
        EXPECT_EQ(outcome.kind, c.expected) << c.name << ": " << outcome.description().toStdString();
        if (outcome.kind == Outcome::Kind::reading) {
            EXPECT_EQ(outcome.reading->stratum, 10);
            // The server reads this same clock: within half the measured round trip, plus chronyd's stamps.
            EXPECT_NEAR(outcome.reading->offsetSeconds, c.offset,
                        outcome.reading->roundTripSeconds / 2 + 0.001)
                << c.name << " (round trip " << outcome.reading->roundTripSeconds << " s)";
        }
    }
}

} // namespace
} // namespace velmo::sntp_chrony_test
