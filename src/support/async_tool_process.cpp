#include "support/async_tool_process.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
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

int32_t terminationStatus(int waitStatus)
{
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus))
        return WTERMSIG(waitStatus);
    return waitStatus;
}

Clock::duration seconds(double value)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(0.0, value)));
}

class FileDescriptor
{
  public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    void reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
};

} // namespace

QString ToolProcessError::description() const
{
    switch (kind) {
    case Kind::launchFailed:
        return QStringLiteral("The tool could not be started: %1.")
            .arg(QString::fromLocal8Bit(std::strerror(posixError)));
    case Kind::readFailed:
        return QStringLiteral("The tool's output could not be read: %1.")
            .arg(QString::fromLocal8Bit(std::strerror(posixError)));
    case Kind::cancelled:
        return QStringLiteral("The operation was cancelled.");
    }
    return {};
}

void ToolProcessLifetime::stop()
{
    std::lock_guard guard(lock_);
    cancelled_ = true;
    if (pid_ > 0 && !terminateSentAt_) {
        ::kill(pid_, SIGTERM);
        terminateSentAt_ = Clock::now();
    }
}

bool ToolProcessLifetime::cancelled() const
{
    std::lock_guard guard(lock_);
    return cancelled_;
}

ToolProcessTask::ToolProcessTask(std::shared_ptr<ToolProcessLifetime> lifetime)
    : lifetime_(std::move(lifetime))
{
}

void ToolProcessTask::cancel()
{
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
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return ToolProcessError{ToolProcessError::Kind::launchFailed, errno};
    FileDescriptor readEnd(pipeEnds[0]);
    FileDescriptor writeEnd(pipeEnds[1]);

    const QByteArray path = QFile::encodeName(request.executable);
    std::vector<QByteArray> argumentBytes{path};
    for (const QString& argument : request.arguments)
        argumentBytes.push_back(argument.toUtf8());
    std::vector<QByteArray> environmentBytes;
    for (auto it = request.environment.cbegin(); it != request.environment.cend(); ++it)
        environmentBytes.push_back((it.key() + QLatin1Char('=') + it.value()).toUtf8());
    std::vector<char*> argv;
    for (QByteArray& bytes : argumentBytes)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (QByteArray& bytes : environmentBytes)
        envp.push_back(bytes.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDERR_FILENO);
    const QByteArray directory = QFile::encodeName(request.workingDirectory);
    if (!directory.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, directory.constData());
    // The tool starts with default signal handling, whatever this process has ignored or blocked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t allSignals, noSignals;
    sigfillset(&allSignals);
    sigemptyset(&noSignals);
    posix_spawnattr_setsigdefault(&attributes, &allSignals);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    int launchError = 0;
    {
        std::lock_guard guard(lifetime.lock_);
        if (lifetime.cancelled_) {
            posix_spawn_file_actions_destroy(&actions);
            posix_spawnattr_destroy(&attributes);
            return ToolProcessError{ToolProcessError::Kind::cancelled, 0};
        }
        launchError = ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), envp.data());
        if (launchError == 0)
            lifetime.pid_ = pid;
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (launchError != 0)
        return ToolProcessError{ToolProcessError::Kind::launchFailed, launchError};
    writeEnd.reset();
    ::fcntl(readEnd.get(), F_SETFL, ::fcntl(readEnd.get(), F_GETFL) | O_NONBLOCK);

    const Clock::time_point deadline = Clock::now() + seconds(request.timeoutSeconds);
    const Clock::duration grace = seconds(request.terminateGraceSeconds);
    bool deadlinePassed = false;
    bool pipeOpen = true;
    bool killed = false;
    std::optional<int> waitStatus;
    int readError = 0;
    QByteArray collected;
    std::vector<char> chunk(readChunkBytes);

    // Reaps the child if it has exited; under the lock so that stop() never signals a reused pid.
    auto reapIfExited = [&](bool block) {
        std::lock_guard guard(lifetime.lock_);
        int status = 0;
        pid_t answered;
        do {
            answered = ::waitpid(pid, &status, block ? 0 : WNOHANG);
        } while (answered < 0 && errno == EINTR);
        if (answered == pid || (answered < 0 && errno == ECHILD)) {
            waitStatus = answered == pid ? status : 0;
            lifetime.pid_ = 0;
        }
    };
    auto escalate = [&] {
        std::lock_guard guard(lifetime.lock_);
        if (!killed && lifetime.pid_ > 0 && lifetime.terminateSentAt_ &&
            Clock::now() >= *lifetime.terminateSentAt_ + grace) {
            ::kill(lifetime.pid_, SIGKILL);
            killed = true;
        }
    };
    // Bounded so that a tool writing without pause still lets the loop enforce the time limit.
    auto readAvailable = [&](int maximumReads) {
        for (int reads = 0; reads < maximumReads; ++reads) {
            const ssize_t count = read(readEnd.get(), chunk.data(), chunk.size());
            if (count > 0) {
                const qsizetype room = maximumOutputBytes - collected.size();
                if (room > 0)
                    collected.append(chunk.data(), std::min<qsizetype>(room, count));
                continue;
            }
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

    while (!waitStatus || pipeOpen) {
        if (!deadlinePassed && Clock::now() >= deadline) {
            deadlinePassed = true;
            lifetime.stop();
        }
        escalate();
        if (pipeOpen) {
            pollfd entry{readEnd.get(), POLLIN, 0};
            const int ready = ::poll(&entry, 1, sliceMilliseconds);
            if (ready > 0)
                readAvailable(16);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(sliceMilliseconds));
        }
        if (readError != 0)
            break;
        if (!waitStatus) {
            reapIfExited(false);
            // Whatever the tool wrote is in the pipe by now; a descendant holding the pipe open
            // must not keep the run waiting for an end of file.
            if (waitStatus && pipeOpen) {
                readAvailable(256);
                pipeOpen = false;
            }
        }
    }

    if (readError != 0) {
        // The tool is stopped and reaped here too, so no zombie and no orphan outlive the run.
        lifetime.stop();
        while (!waitStatus) {
            escalate();
            reapIfExited(false);
            if (!waitStatus)
                std::this_thread::sleep_for(std::chrono::milliseconds(sliceMilliseconds));
        }
        return ToolProcessError{ToolProcessError::Kind::readFailed, readError};
    }

    return ToolProcessResult{terminationStatus(*waitStatus), QString::fromUtf8(collected)};
}

std::shared_ptr<ToolProcessTask> run(const ToolProcessRequest& request, QObject* context,
                                     std::function<void(ToolProcessOutcome)> completion)
{
    auto lifetime = std::make_shared<ToolProcessLifetime>();
    auto task = std::make_shared<ToolProcessTask>(lifetime);
    QPointer<QObject> receiver(context);
    std::thread([request, lifetime, task, receiver, completion = std::move(completion)]() mutable {
        ToolProcessOutcome outcome = runBlocking(request, *lifetime);
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            return;
        // Posted to the application object, which outlives every window; the receiver is only
        // looked at on the GUI thread.
        QMetaObject::invokeMethod(
            application,
            [receiver, task, outcome = std::move(outcome), completion = std::move(completion)]() {
                if (!receiver)
                    return;
                if (task->isCancelled())
                    completion(ToolProcessError{ToolProcessError::Kind::cancelled, 0});
                else
                    completion(outcome);
            },
            Qt::QueuedConnection);
    }).detach();
    return task;
}

} // namespace AsyncToolProcess

} // namespace velmo
