/*
 * Runs an external tool to completion off the GUI thread. runBlocking launches it through
 * ChildProcess with stderr merged into stdout, drains the pipe in poll slices, stops the tool once
 * the time limit passes, escalates after the grace period and returns a result or an error. run
 * and runThen wrap it in a detached thread: run posts the outcome to the GUI thread, runThen calls
 * back on the worker thread. A ToolProcessTask and its shared ToolProcessLifetime let the caller
 * cancel at any point.
 */
#include "support/async_tool_process.h"

#include "support/background_work.h"
#include "support/system_error_text.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velmo
{

namespace
{

using Clock = std::chrono::steady_clock;

// Poll slice: bounds how late a time limit or an escalation is noticed.
constexpr int sliceMilliseconds = 20;

Clock::duration seconds(double value)
{
    // Negative values clamp to zero, so a negative timeout stops the tool on the first pass;
    // fractions are kept, 0.5 giving half a second.
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(0.0, value)));
}

} // namespace

QString ToolProcessError::description() const
{
    switch (kind) {
    case Kind::launchFailed:
        return QStringLiteral("The tool could not be started: %1.").arg(systemErrorText(posixError));
    case Kind::readFailed:
        return QStringLiteral("The tool's output could not be read: %1.").arg(systemErrorText(posixError));
    case Kind::cancelled:
        return QStringLiteral("The operation was cancelled.");
    }
    return {};
}

void ToolProcessLifetime::stop()
{
    child_.terminate();
}

bool ToolProcessLifetime::cancelled() const
{
    return child_.terminateRequested();
}

ToolProcessTask::ToolProcessTask(std::shared_ptr<ToolProcessLifetime> lifetime)
    : lifetime_(std::move(lifetime))
{
}

void ToolProcessTask::cancel()
{
    // The flag is set first, so a completion delivered after this call reports a cancellation even
    // if the tool had already finished.
    cancelled_ = true;
    lifetime_->stop();
}

bool ToolProcessTask::isCancelled() const
{
    return cancelled_;
}

namespace AsyncToolProcess
{

QMap<QString, QString> currentEnvironment()
{
    QMap<QString, QString> environment;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString& key : system.keys())
        environment.insert(key, system.value(key));
    return environment;
}

ToolProcessOutcome runBlocking(const ToolProcessRequest& request, ToolProcessLifetime& lifetime,
                               PipeRead read)
{
    if (!read)
        read = ::read;
    ChildProcess& child = lifetime.child_;
    ChildProcessSetup setup;
    setup.pipeInput = false;
    setup.errorIntoOutput = true;
    setup.environment = request.environment;
    setup.workingDirectory = request.workingDirectory;
    const int launchError = child.launch(request.executable, request.arguments, setup);
    // A stop before the launch counts as a cancellation, not a launch failure.
    if (launchError == ChildProcess::stoppedBeforeLaunch)
        return ToolProcessError{ToolProcessError::Kind::cancelled, 0};
    if (launchError != 0)
        return ToolProcessError{ToolProcessError::Kind::launchFailed, launchError};
    // Non-blocking, so a read after poll never stalls the loop; EAGAIN just ends a batch.
    const int output = child.outputFd();
    ::fcntl(output, F_SETFL, ::fcntl(output, F_GETFL) | O_NONBLOCK);

    const Clock::time_point deadline = Clock::now() + seconds(request.timeoutSeconds);
    const Clock::duration grace = seconds(request.terminateGraceSeconds);
    bool deadlinePassed = false;
    bool pipeOpen = true;
    std::optional<int> waitStatus;
    int readError = 0;
    QByteArray collected;
    std::vector<char> chunk(readChunkBytes);

    auto reapIfExited = [&] {
        if (!child.isRunning())
            waitStatus = child.waitStatus().value_or(0);
    };
    auto escalate = [&] { child.killIfTerminateIgnored(grace); };
    // Bounded so that a tool writing without pause still lets the loop enforce the time limit.
    auto readAvailable = [&](int maximumReads) {
        for (int reads = 0; reads < maximumReads; ++reads) {
            const ssize_t count = read(output, chunk.data(), chunk.size());
            if (count > 0) {
                // Bytes past maximumOutputBytes are read and dropped so the pipe keeps draining;
                // with 255,000 kept, a 16,384-byte chunk adds only 1,000.
                const qsizetype room = maximumOutputBytes - collected.size();
                if (room > 0)
                    collected.append(chunk.data(), std::min<qsizetype>(room, count));
                continue;
            }
            // Zero is end of file; EAGAIN ends the batch quietly, EINTR retries but uses up one of
            // the reads, and any other errno is kept as the read error.
            if (count == 0) {
                pipeOpen = false;
            } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
                readError = errno;
            } else if (errno == EINTR) {
                continue;
            }
            return;
        }
    };

    // Runs until the child is reaped and the pipe closed, or until a read error breaks out.
    while (!waitStatus || pipeOpen) {
        // The deadline triggers stop only once; later passes leave the follow-up to escalate.
        if (!deadlinePassed && Clock::now() >= deadline) {
            deadlinePassed = true;
            lifetime.stop();
        }
        escalate();
        if (pipeOpen) {
            pollfd entry{output, POLLIN, 0};
            const int ready = ::poll(&entry, 1, sliceMilliseconds);
            // At most 16 reads, up to 262,144 bytes, before the deadline is checked again.
            if (ready > 0)
                readAvailable(16);
        } else {
            // With the pipe closed there is nothing to poll, so the loop waits one slice before
            // looking for the exit again.
            std::this_thread::sleep_for(std::chrono::milliseconds(sliceMilliseconds));
        }
        if (readError != 0)
            break;
        if (!waitStatus) {
            reapIfExited();
            // Whatever the tool wrote is in the pipe by now; a descendant holding the pipe open
            // must not keep the run waiting for an end of file.
            if (waitStatus && pipeOpen) {
                // A last drain of up to 256 reads, about 4 MB, then the pipe counts as closed even
                // without end of file.
                readAvailable(256);
                pipeOpen = false;
            }
        }
    }

    if (readError != 0) {
        // The tool is stopped and reaped here too, so no zombie and no orphan outlive the run.
        lifetime.stop();
        child.waitForExit(grace);
        return ToolProcessError{ToolProcessError::Kind::readFailed, readError};
    }

    // Decoded as UTF-8; a multibyte sequence cut at the byte limit becomes a replacement
    // character.
    return ToolProcessResult{terminationStatus(*waitStatus), QString::fromUtf8(collected)};
}

std::shared_ptr<ToolProcessTask> run(const ToolProcessRequest& request, QObject* context,
                                     std::function<void(ToolProcessOutcome)> completion)
{
    auto lifetime = std::make_shared<ToolProcessLifetime>();
    auto task = std::make_shared<ToolProcessTask>(lifetime);
    QPointer<QObject> receiver(context);
    // Finished on both exit paths of the thread, including when no application exists to post to.
    auto job = std::make_shared<BackgroundJob>();
    std::thread([request, lifetime, task, receiver, job, completion = std::move(completion)]() mutable {
        ToolProcessOutcome outcome = runBlocking(request, *lifetime);
        QCoreApplication* application = QCoreApplication::instance();
        if (!application) {
            job->finish();
            return;
        }
        // Posted to the application object, which outlives every window; the receiver is only
        // looked at on the GUI thread.
        QMetaObject::invokeMethod(
            application,
            [receiver, task, outcome = std::move(outcome), completion = std::move(completion)]() {
                // Checked on the GUI thread at delivery: a receiver destroyed meanwhile drops the
                // outcome silently.
                if (!receiver)
                    return;
                // A cancel made after the tool ended but before delivery still turns the outcome
                // into a cancellation.
                if (task->isCancelled())
                    completion(ToolProcessError{ToolProcessError::Kind::cancelled, 0});
                else
                    completion(outcome);
            },
            Qt::QueuedConnection);
        job->finish();
    }).detach();
    return task;
}

std::shared_ptr<ToolProcessTask> runThen(const ToolProcessRequest& request,
                                         std::function<void(ToolProcessOutcome)> then)
{
    auto lifetime = std::make_shared<ToolProcessLifetime>();
    auto task = std::make_shared<ToolProcessTask>(lifetime);
    // The thread that launches the tool lives until it is reaped: the tool ends with it (ChildProcess).
    std::thread([request, lifetime, then = std::move(then)] {
        // Runs on the worker thread with no receiver check and no cancellation override: a
        // cancelled run reports whatever runBlocking returned.
        then(runBlocking(request, *lifetime));
    }).detach();
    return task;
}

} // namespace AsyncToolProcess

} // namespace velmo
