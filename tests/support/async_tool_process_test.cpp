/*
 * Runs real tools through AsyncToolProcess, both with runBlocking and a ToolProcessLifetime, and
 * with the event-loop run and its completion callback. An outcome holds either a ToolProcessResult
 * with the exit status and the combined output, or a ToolProcessError with a kind and an errno.
 * The cases cover output capped at 256000 characters, invalid bytes replaced, and a time limit
 * that sends SIGTERM and then SIGKILL after a grace period. They also cover an injected read
 * failure, a failed launch, and cancellation before or during a run.
 */
#include "support/async_tool_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace velmo
{
namespace
{

ToolProcessRequest shell(const QString& script, double timeout = 90.0)
{
    ToolProcessRequest request;
    request.executable = QStringLiteral("/bin/sh");
    request.arguments = {QStringLiteral("-c"), script};
    // PATH is set explicitly because the request's environment replaces the inherited one, as the
    // /usr/bin/env case shows.
    request.environment = {{QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")}};
    request.timeoutSeconds = timeout;
    return request;
}

ToolProcessResult expectResult(const ToolProcessOutcome& outcome)
{
    const auto* result = std::get_if<ToolProcessResult>(&outcome);
    // gtest builds the streamed message only when the check fails, that is when the outcome holds
    // an error, so std::get cannot throw here.
    EXPECT_NE(result, nullptr) << std::get<ToolProcessError>(outcome).description().toStdString();
    // A status of -1 with no output lets the caller's comparisons go on after a failure.
    return result ? *result : ToolProcessResult{-1, {}};
}

ToolProcessOutcome runNow(const ToolProcessRequest& request)
{
    ToolProcessLifetime lifetime;
    return AsyncToolProcess::runBlocking(request, lifetime);
}

bool processGone(pid_t pid)
{
    // A zombie still answers kill(0); only a reaped child is gone.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

TEST(AsyncToolProcess, ReturnsStatusAndOutput)
{
    struct Case {
        const char* script;
        int32_t status;
        QString output;
    };
    // yes writes 300000 bytes, but only the first 256000 characters are kept.
    const QString repeated = QString("abcdefghi\n").repeated(30'000).left(256'000);
    // stderr shares the output with stdout. The byte \377 is not valid UTF-8 and becomes U+FFFD.
    const Case cases[] = {
        {"echo out; echo err 1>&2", 0, "out\nerr\n"},
        {"printf 'x'; exit 3", 3, "x"},
        {"yes abcdefghi | head -c 300000", 0, repeated},
        {"printf '\\377ok'", 0, QString(QChar(0xFFFD)) + "ok"},
        // A descendant keeping the pipe open does not hold the run beyond the tool's exit.
        {"sleep 3 & echo done", 0, "done\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(expectResult(runNow(shell(c.script))), (ToolProcessResult{c.status, c.output}));
    }
}

TEST(AsyncToolProcess, PassesArgumentsAndEnvironmentAsGiven)
{
    ToolProcessRequest request;
    request.executable = "/usr/bin/printf";
    // No shell is involved, so $HOME, ; and * reach printf literally.
    request.arguments = {"%s|", "a b", "$HOME", ";", "*"};
    EXPECT_EQ(expectResult(runNow(request)).output, "a b|$HOME|;|*|");

    request.executable = "/usr/bin/env";
    request.arguments = {};
    request.environment = {{"ONLY", "this"}};
    EXPECT_EQ(expectResult(runNow(request)).output, "ONLY=this\n");

    QTemporaryDir dir;
    request.executable = "/bin/pwd";
    request.workingDirectory = dir.path();
    // Compared with the canonical path because pwd reports the directory with symbolic links
    // resolved.
    EXPECT_EQ(expectResult(runNow(request)).output, QFileInfo(dir.path()).canonicalFilePath() + "\n");
}

TEST(AsyncToolProcess, TimeLimitTerminatesWithoutFailing)
{
    // Hitting the time limit is a result, not an error; its status is the signal number.
    EXPECT_EQ(expectResult(runNow(shell("exec sleep 30", 0.2))).status, SIGTERM);
    // A tool that never stops writing is stopped all the same, its output capped.
    const ToolProcessResult endless = expectResult(runNow(shell("exec yes", 0.3)));
    EXPECT_EQ(endless.status, SIGTERM);
    EXPECT_EQ(endless.output.size(), 256'000);
}

TEST(AsyncToolProcess, ToolIgnoringTerminateIsKilledAfterGrace)
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("pid");
    // The shell ignores TERM and records its pid, which exec keeps for sleep, so the tool survives
    // SIGTERM.
    ToolProcessRequest request =
        shell(QStringLiteral("trap '' TERM; echo $$ > '%1'; exec sleep 30").arg(pidFile), 0.2);
    request.terminateGraceSeconds = 0.3;
    // After the 0.3 s grace that follows SIGTERM, the tool is killed and the status is SIGKILL.
    EXPECT_EQ(expectResult(runNow(request)).status, SIGKILL);
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The pid must be fully reaped, not left as a zombie.
    EXPECT_TRUE(processGone(file.readAll().trimmed().toInt()));
}

// Stands in for read(2) with the same signature and fails every call with EIO.
ssize_t failingRead(int, void*, size_t)
{
    errno = EIO;
    return -1;
}

TEST(AsyncToolProcess, ReadErrorStopsAndReapsTheTool)
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("pid");
    ToolProcessRequest request =
        shell(QStringLiteral("trap '' TERM; echo $$ > '%1'; echo ready; exec sleep 30").arg(pidFile));
    request.terminateGraceSeconds = 0.2;
    ToolProcessLifetime lifetime;
    const ToolProcessOutcome outcome = AsyncToolProcess::runBlocking(request, lifetime, failingRead);
    // The error carries the errno from the failed read, and the tool, which ignores TERM, is still
    // stopped and reaped.
    EXPECT_EQ(std::get<ToolProcessError>(outcome),
              (ToolProcessError{ToolProcessError::Kind::readFailed, EIO}));
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(processGone(file.readAll().trimmed().toInt()));
}

TEST(AsyncToolProcess, LaunchFailureAndCancellationBeforeLaunch)
{
    ToolProcessRequest missing;
    missing.executable = "/nonexistent/tool";
    EXPECT_EQ(std::get<ToolProcessError>(runNow(missing)),
              (ToolProcessError{ToolProcessError::Kind::launchFailed, ENOENT}));

    QTemporaryDir dir;
    const QString marker = dir.filePath("started");
    ToolProcessLifetime lifetime;
    // Stopping the lifetime before the run yields cancelled, and the missing marker file shows the
    // tool never started.
    lifetime.stop();
    const ToolProcessOutcome outcome =
        AsyncToolProcess::runBlocking(shell(QStringLiteral("touch '%1'").arg(marker)), lifetime);
    EXPECT_EQ(std::get<ToolProcessError>(outcome).kind, ToolProcessError::Kind::cancelled);
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(AsyncToolProcess, AsyncRunDeliversResultOrCancellation)
{
    QObject context;
    std::optional<ToolProcessOutcome> finished;
    AsyncToolProcess::run(shell("echo hi"), &context,
                          [&](ToolProcessOutcome outcome) { finished = outcome; });
    // The callback arrives through the event loop of context's thread, so events are processed in
    // 50 ms waits until it fires.
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(expectResult(*finished), (ToolProcessResult{0, "hi\n"}));

    finished.reset();
    auto task = AsyncToolProcess::run(shell("exec sleep 30"), &context,
                                      [&](ToolProcessOutcome outcome) { finished = outcome; });
    // Cancelling the returned task ends a 30 s sleep early and reports cancelled instead of a
    // result.
    task->cancel();
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(std::get<ToolProcessError>(*finished).kind, ToolProcessError::Kind::cancelled);
}

} // namespace
} // namespace velmo
