/*
 * Tests the SSH endpoint check controller against a real loopback sshd and against scripted peers
 * that delay their banner. The delay lets an address edit or a model reset land while a check is
 * running. Each test waits for the in-progress flag to clear, then checks the final result
 * sentence and, where it matters, that the late banner was discarded.
 */
#include "maintenance/network/network_check_controller.h"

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

// Sentence shown after the address is edited; the old check's late answer must not replace it.
const QString addressChanged =
    QStringLiteral("Address changed. Select Check SSH to inspect the new endpoint.");

TEST(NetworkCheckControllerTest, TheLoopbackSSHDAnswers)
{
    LoopbackSSHD sshd;
    ASSERT_TRUE(sshd.running());
    // The controller is given sshd's port, yet the in-progress sentence still names port 22.
    NetworkCheckController controller(sshd.port());
    controller.setAddress(QStringLiteral("127.0.0.1"));
    controller.checkNetworkEndpoint();
    EXPECT_TRUE(controller.state().networkCheckInProgress);
    EXPECT_EQ(controller.state().networkResult, QStringLiteral("Checking SSH port 22…"));
    ASSERT_TRUE(waitUntil([&] { return !controller.state().networkCheckInProgress; }));
    EXPECT_TRUE(controller.state().networkResult.startsWith(QStringLiteral("SSH service answered: SSH-2.0-")))
        << controller.state().networkResult.toStdString();
}

TEST(NetworkCheckControllerTest, AnAddressEditedDuringACheckKeepsItsSentence)
{
    // The 400 ms delay before the banner lets the address edit arrive while the check is still
    // running.
    ScriptedPeer peer({{"SSH-2.0-Late\r\n", 400ms}}, 3s);
    NetworkCheckController controller(peer.port());
    controller.setAddress(QStringLiteral("127.0.0.1"));
    controller.checkNetworkEndpoint();
    controller.setAddress(QStringLiteral("127.0.0.12"));
    EXPECT_EQ(controller.state().networkResult, addressChanged);
    EXPECT_TRUE(controller.state().networkCheckInProgress);
    ASSERT_TRUE(waitUntil([&] { return !controller.state().networkCheckInProgress; }));
    EXPECT_EQ(controller.state().networkResult, addressChanged);
    // The probe sent no bytes to the peer.
    EXPECT_TRUE(peer.received().isEmpty());
}

TEST(NetworkCheckControllerTest, AModelChangeDropsTheRunningCheck)
{
    ScriptedPeer peer({{"SSH-2.0-Late\r\n", 300ms}}, 3s);
    NetworkCheckController controller(peer.port());
    controller.setAddress(QStringLiteral("127.0.0.1"));
    controller.checkNetworkEndpoint();
    // The reset changes the sentence but keeps the typed address.
    controller.resetForModelChange();
    ASSERT_TRUE(waitUntil([&] { return !controller.state().networkCheckInProgress; }));
    EXPECT_EQ(
        controller.state().networkResult,
        QStringLiteral("Model changed. Check this address again if needed; an SSH banner does not identify a "
                       "radio."));
    EXPECT_EQ(controller.state().networkAddress, QStringLiteral("127.0.0.1"));
}

TEST(NetworkCheckControllerTest, AnEmptyAddressIsRefusedByTheCheck)
{
    // No address is set, so the empty text is refused; the port has nothing listening in case
    // anything were sent.
    NetworkCheckController controller(closedLoopbackPort());
    controller.checkNetworkEndpoint();
    ASSERT_TRUE(waitUntil([&] { return !controller.state().networkCheckInProgress; }));
    EXPECT_EQ(controller.state().networkResult,
              QStringLiteral("Enter a numeric IPv4 address, such as 192.168.1.20."));
}

} // namespace
} // namespace velmo
