/*
 * Drives ChildProcess through /bin/sh scripts: a line written to standard input comes back on
 * separate output and error pipes, or on one pipe when error is merged into output. The exit
 * status is read after waitForExit. A terminate before launch keeps launch from starting anything,
 * and a child that ignores SIGTERM still ends by SIGKILL.
 */
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace velmo
{
namespace
{

using namespace std::chrono_literals;

// Collects everything up to end of file, which read reports as 0 only once every write end of the
// pipe is closed; a -1 error also ends the loop, keeping what was read so far.
QByteArray readToEnd(int fd)
{
    QByteArray all;
    char buffer[256];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        all.append(buffer, got);
    return all;
}

TEST(ChildProcess, PipesCarryInputOutputAndErrorSeparatelyOrTogether)
{
    const QStringList script{"-c", "read line; echo \"out $line\"; echo \"err $line\" >&2"};
    ChildProcess separate;
    ASSERT_EQ(separate.launch("/bin/sh", script), 0);
    ASSERT_TRUE(separate.writeInput("one\n", 4));
    ASSERT_TRUE(separate.closeInput());
    EXPECT_EQ(readToEnd(separate.outputFd()), "out one\n");
    EXPECT_EQ(readToEnd(separate.errorFd()), "err one\n");
    separate.waitForExit();
    EXPECT_FALSE(separate.isRunning());
    EXPECT_EQ(terminationStatus(separate.waitStatus().value_or(-1)), 0);

    ChildProcess together;
    ChildProcessSetup setup;
    setup.errorIntoOutput = true;
    // The map is the child's whole environment, so HOME is not inherited and "$HOME" expands to
    // nothing, leaving "err \n" on the merged output.
    setup.environment = QMap<QString, QString>{{"GREETING", "two"}};
    ASSERT_EQ(
        together.launch("/bin/sh", {"-c", "echo \"out $GREETING\"; echo \"err $HOME\" >&2; exit 3"}, setup),
        0);
    EXPECT_EQ(together.errorFd(), -1);
    EXPECT_EQ(readToEnd(together.outputFd()), "out two\nerr \n") << "the environment is complete as given";
    together.waitForExit();
    EXPECT_EQ(terminationStatus(*together.waitStatus()), 3);
}

TEST(ChildProcess, TerminateBeforeLaunchOrIgnoredEndsTheChild)
{
    ChildProcess stopped;
    stopped.terminate();
    EXPECT_EQ(stopped.launch("/bin/sleep", {"30"}), ChildProcess::stoppedBeforeLaunch);
    EXPECT_EQ(stopped.pid(), 0);
    EXPECT_FALSE(stopped.isRunning());

    // The child says it is ready once it ignores SIGTERM; only the SIGKILL after the grace ends it.
    ChildProcess stubborn;
    ASSERT_EQ(stubborn.launch("/bin/sh", {"-c", "trap '' TERM; echo ready; while :; do sleep 0.05; done"}),
              0);
    char ready[6] = {};
    // The six bytes are "ready\n", sent only after the trap is set, so the terminate below cannot
    // reach the shell before SIGTERM is ignored.
    ASSERT_EQ(::read(stubborn.outputFd(), ready, sizeof ready), 6);
    stubborn.terminate();
    stubborn.waitForExit(200ms);
    EXPECT_FALSE(stubborn.isRunning());
    EXPECT_EQ(terminationStatus(*stubborn.waitStatus()), SIGKILL);
    // Once reaped, the pid is never signalled again.
    stubborn.terminate();
    stubborn.killIfTerminateIgnored(0ms);
}

} // namespace
} // namespace velmo
