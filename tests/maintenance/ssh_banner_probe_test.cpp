/*
 * Checks SSHBannerProbe against a real loopback sshd and against ScriptedPeer servers that send
 * fixed greetings in timed pieces. Each check reads the server's identification line and is
 * expected to send nothing back, which the peer's received bytes and the sshd log both confirm.
 * The cases pin down the banner rules: accepted protocol versions, the final hyphen, control
 * characters, the first line only, and a 256-byte limit for finding the line end. They also fix
 * the outcome kinds for silence, a refused port and a malformed address, and show that addresses
 * are read as decimal.
 */
#include "maintenance/network/ssh_banner_probe.h"

#include "common/qt_printers.h"
#include "maintenance/maintenance_fixtures.h"

#include "common/wait_until.h"
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

using namespace velmo::test;
using namespace std::chrono_literals;
using ProbeKind = SSHBannerProbe::Outcome::Kind;
using ProbeOutcome = SSHBannerProbe::Outcome;

TEST(SSHBannerProbeTest, TheLoopbackSSHDAnswersAndReceivesNothing)
{
    LoopbackSSHD sshd;
    ASSERT_TRUE(sshd.running());
    // Surrounding spaces and the trailing newline are trimmed from the address before it is used.
    const ProbeOutcome outcome = SSHBannerProbe::check(QStringLiteral(" 127.0.0.1\n"), sshd.port());
    ASSERT_EQ(outcome.kind, ProbeKind::banner) << outcome.description().toStdString();
    EXPECT_TRUE(outcome.bannerText.startsWith(QStringLiteral("SSH-2.0-")));
    // The banner text keeps neither the CR nor the LF of the line end.
    EXPECT_FALSE(outcome.bannerText.contains(QLatin1Char('\r')));
    EXPECT_TRUE(outcome.description().startsWith(QStringLiteral("SSH service answered: SSH-2.0-")));
    // sshd tells a client that closed before sending its own identification line from one that sent it.
    ASSERT_TRUE(waitUntil([&] {
        return sshd.log().contains(QStringLiteral("Connection closed by 127.0.0.1"));
    })) << sshd.log().toStdString();
    EXPECT_TRUE(
        sshd.log().contains(QStringLiteral("kex_exchange_identification: Connection closed by remote host")))
        << sshd.log().toStdString();
    // No line is marked [preauth], which fits a probe that never sent its own identification.
    EXPECT_FALSE(sshd.log().contains(QStringLiteral("[preauth]"))) << sshd.log().toStdString();
}

TEST(SSHBannerProbeTest, ScriptedGreetings)
{
    // Each case scripts the peer's pieces together with their timing. The expected outcome is
    // compared whole, kind and banner together.
    const struct {
        const char* what;
        std::vector<ScriptedPeer::Piece> pieces;
        ProbeOutcome expected;
    } cases[] = {
        {"three pieces",
         {{"SSH-2.", 0ms}, {"0-Te", 50ms}, {"st\r\n", 50ms}},
         ProbeOutcome::banner("SSH-2.0-Test")},
        {"LF alone", {{"SSH-2.0-Test\n", 0ms}}, ProbeOutcome::banner("SSH-2.0-Test")},
        {"bare prefix", {{"SSH-2.0-\r\n", 0ms}}, ProbeOutcome::banner("SSH-2.0-")},
        {"1.99", {{"SSH-1.99-Old server\r\n", 0ms}}, ProbeOutcome::banner("SSH-1.99-Old server")},
        {"1.5", {{"SSH-1.5-x\r\n", 0ms}}, ProbeOutcome::of(ProbeKind::noSSHBanner)},
        {"no final hyphen", {{"SSH-2.0\r\n", 0ms}}, ProbeOutcome::of(ProbeKind::noSSHBanner)},
        {"tab", {{"SSH-2.0-a\tb\r\n", 0ms}}, ProbeOutcome::of(ProbeKind::noSSHBanner)},
        {"text before", {{"Welcome\r\nSSH-2.0-x\r\n", 0ms}}, ProbeOutcome::of(ProbeKind::noSSHBanner)},
        {"256 bytes without LF",
         {{QByteArray("SSH-2.0-") + QByteArray(248, 'a'), 0ms}},
         ProbeOutcome::of(ProbeKind::noSSHBanner)},
        {"LF at index 255",
         {{QByteArray("SSH-2.0-") + QByteArray(247, 'a') + "\n", 0ms}},
         ProbeOutcome::banner(QStringLiteral("SSH-2.0-") + QString(247, QLatin1Char('a')))},
    };
    // The last two cases set the length limit. 8 + 248 = 256 bytes with no LF fail, while 8 + 247
    // = 255 bytes followed by an LF at index 255 pass. Versions 2.0 and 1.99 pass and 1.5 fails.
    // Any text before the banner line, a missing final hyphen or a tab also fails.
    for (const auto& c : cases) {
        // Each peer serves for 2 s, and received() shows that the probe wrote nothing to it.
        ScriptedPeer peer(c.pieces, 2s);
        EXPECT_EQ(SSHBannerProbe::check(QStringLiteral("127.0.0.1"), peer.port()), c.expected) << c.what;
        EXPECT_TRUE(peer.received().isEmpty()) << c.what;
    }
}

TEST(SSHBannerProbeTest, SilenceAndClosedPorts)
{
    ScriptedPeer silent({}, 3s);
    // Silence until the probe stops waiting, with 400 as the third argument against the peer's 3
    // s, counts as no banner, not as unavailable. Only a port with nothing listening counts as
    // unavailable.
    EXPECT_EQ(SSHBannerProbe::check(QStringLiteral("127.0.0.1"), silent.port(), 400),
              ProbeOutcome::of(ProbeKind::noSSHBanner));
    EXPECT_TRUE(silent.received().isEmpty());

    EXPECT_EQ(SSHBannerProbe::check(QStringLiteral("127.0.0.1"), closedLoopbackPort()),
              ProbeOutcome::of(ProbeKind::unavailable));
}

TEST(SSHBannerProbeTest, AddressesAreCheckedWithoutTrafficAndUsedInDecimal)
{
    // Empty or blank text, three or five parts, a part over 255, an empty part, letters and a host
    // name are all refused as invalid addresses.
    for (const char* text : {"", "   ", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1..2.3", "a.b.c.d", "localhost"})
        EXPECT_EQ(SSHBannerProbe::check(QString::fromUtf8(text), 1),
                  ProbeOutcome::of(ProbeKind::invalidAddress))
            << text;

    // A leading zero is decimal here, as in every other use of the address: "0127.0.0.01" is 127.0.0.1.
    ScriptedPeer peer({{"SSH-2.0-Zero\r\n", 0ms}}, 2s);
    EXPECT_EQ(SSHBannerProbe::check(QStringLiteral("0127.000.0.01"), peer.port()),
              ProbeOutcome::banner("SSH-2.0-Zero"));
    // The refusal's description opens with an example address.
    EXPECT_TRUE(ProbeOutcome::of(ProbeKind::invalidAddress)
                    .description()
                    .startsWith(QStringLiteral("Enter a numeric IPv4 address, such as ")));
}

TEST(SSHBannerProbeTest, ValidatedBannerReadsOnlyTheFirstLine)
{
    // Only the first line counts. Text after the CRLF is ignored, an empty first line fails, a DEL
    // byte fails, and a banner with no line end at all fails.
    EXPECT_EQ(SSHBannerProbe::validatedBanner("SSH-2.0-a\r\nrest"), QStringLiteral("SSH-2.0-a"));
    EXPECT_FALSE(SSHBannerProbe::validatedBanner("\nSSH-2.0-a\n").has_value());
    EXPECT_FALSE(SSHBannerProbe::validatedBanner("SSH-2.0-\x7F\n").has_value());
    EXPECT_FALSE(SSHBannerProbe::validatedBanner("SSH-2.0-abc").has_value());
}

} // namespace
} // namespace velmo
