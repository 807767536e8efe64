// The clock check and the SSH greeting check read a typed address by the same rule: both reach the same
// loopback peers through the same texts, and both refuse the same texts.
#include "live/clock/sntp_clock_probe.h"
#include "live/sntp_scripted_peer.h"
#include "maintenance/maintenance_fixtures.h"
#include "maintenance/network/ssh_banner_probe.h"

#include <gtest/gtest.h>

namespace velmo
{
namespace
{

using namespace std::chrono_literals;
using SSHKind = SSHBannerProbe::Outcome::Kind;
using SNTPKind = SNTPClockProbe::Outcome::Kind;

TEST(IPv4AddressRuleTest, ClockCheckAndGreetingCheckAgreeOnEveryAddress)
{
    const struct {
        const char* typed;
        bool reachesLoopback; // false: refused as not a numeric IPv4 address, nothing sent
    } cases[] = {
        {"127.0.0.1", true},
        {" 127.0.0.1\r\n", true},
        // Leading zeros are decimal (octal 0127 would be 87.0.0.1, not this machine).
        {"127.0.0.01", true},
        {"127.000.000.001", true},
        {"0127.0.0.1", true},
        {"", false},
        {"127.0.0", false},
        {"127.0.0.1.", false},
        {"127..0.1", false},
        {"127.0.0.256", false},
        {"127.0.0.0256", false},
        {"127.0.0.1x", false},
        {"0x7f.0.0.1", false},
        {"localhost", false},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        test::ScriptedUDPPeer timeServer(
            [](const test::Bytes& request) { return test::serverReply(request); });
        const SNTPClockProbe::Outcome clock = SNTPClockProbe::check(typed, timeServer.port(), 2000);
        test::ScriptedPeer sshServer({{"SSH-2.0-Rule\r\n", 0ms}}, c.reachesLoopback ? 5s : 50ms);
        const SSHBannerProbe::Outcome greeting = SSHBannerProbe::check(typed, sshServer.port(), 2000);
        if (c.reachesLoopback) {
            EXPECT_EQ(clock.kind, SNTPKind::reading)
                << '"' << c.typed << "\": " << clock.description().toStdString();
            EXPECT_EQ(greeting, SSHBannerProbe::Outcome::banner(QStringLiteral("SSH-2.0-Rule")))
                << '"' << c.typed << "\": " << greeting.description().toStdString();
        } else {
            EXPECT_EQ(clock.kind, SNTPKind::invalidAddress) << '"' << c.typed << '"';
            EXPECT_EQ(timeServer.requestsSeen(), 0) << '"' << c.typed << '"';
            EXPECT_EQ(greeting.kind, SSHKind::invalidAddress) << '"' << c.typed << '"';
        }
    }
}

} // namespace
} // namespace velmo
