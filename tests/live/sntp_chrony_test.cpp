// The probe against a real NTP server: chrony serving 127.0.0.1 on a high port, its own clock untouched.
#include "live/sntp_clock_probe.h"

#include "loopback_chrony.h"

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

} // namespace
} // namespace velmo::sntp_chrony_test
