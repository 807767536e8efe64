#pragma once

#include "support/child_process.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QObject;

namespace velmo
{

// What one external tool left behind: its termination status (exit code, or the number of the
// signal that ended it) and the first bytes it wrote to stdout and stderr together.
struct ToolProcessResult {
    int32_t status = 0;
    QString output;

    bool operator==(const ToolProcessResult&) const = default;
};

struct ToolProcessError {
    enum class Kind { launchFailed, readFailed, cancelled };
    Kind kind = Kind::cancelled;
    int posixError = 0;

    QString description() const;
    bool operator==(const ToolProcessError&) const = default;
};

using ToolProcessOutcome = std::variant<ToolProcessResult, ToolProcessError>;

struct ToolProcessRequest {
    QString executable;
    QStringList arguments;              // passed as they are, never through a shell
    QMap<QString, QString> environment; // the tool's complete environment
    QString workingDirectory;           // empty: the application's own
    double timeoutSeconds = 90.0;       // measured from the launch
    double terminateGraceSeconds = 3.0; // SIGTERM ignored this long earns a SIGKILL
};

class ToolProcessLifetime;

// The caller's handle on a run started with AsyncToolProcess::run.
class ToolProcessTask
{
  public:
    explicit ToolProcessTask(std::shared_ptr<ToolProcessLifetime> lifetime);
    // Stops the tool (or keeps it from starting); the completion then receives a cancellation error.
    void cancel();
    bool isCancelled() const;

  private:
    std::shared_ptr<ToolProcessLifetime> lifetime_;
    std::atomic<bool> cancelled_ = false;
};

namespace AsyncToolProcess
{

inline constexpr int64_t maximumOutputBytes = 256'000;
inline constexpr int64_t readChunkBytes = 16'384;

// Runs the tool on a thread of its own and hands the outcome to `completion` on the GUI thread;
// nothing is delivered once `context` is gone.
std::shared_ptr<ToolProcessTask> run(const ToolProcessRequest& request, QObject* context,
                                     std::function<void(ToolProcessOutcome)> completion);

// Runs the tool on a thread of its own and calls `then(outcome)` on that thread: for a caller whose next step
// must not wait for the window's thread (a write the process end waits for, whose job the caller holds across
// the run). Nothing of the run counts as background work of its own.
std::shared_ptr<ToolProcessTask> runThen(const ToolProcessRequest& request,
                                         std::function<void(ToolProcessOutcome)> then);

using PipeRead = ssize_t (*)(int fd, void* buffer, size_t count);

// The blocking body: launches, reads, enforces the time limit and always reaps the child.
// `read` is the pipe reader (tests put a failing one in its place).
ToolProcessOutcome runBlocking(const ToolProcessRequest& request, ToolProcessLifetime& lifetime,
                               PipeRead read = nullptr);

// The application's own environment, as the tool's complete environment.
QMap<QString, QString> currentEnvironment();

} // namespace AsyncToolProcess

// Shared by one run, its time limit and its canceller: the tool's child process, whose own lock is held
// across the launch, so a stop before it keeps the tool from starting and a stop during it ends the tool.
class ToolProcessLifetime
{
  public:
    // Asks a launched tool to terminate; before the launch it keeps the tool from starting.
    void stop();
    bool cancelled() const;

  private:
    friend ToolProcessOutcome AsyncToolProcess::runBlocking(const ToolProcessRequest&, ToolProcessLifetime&,
                                                            AsyncToolProcess::PipeRead);
    ChildProcess child_;
};

} // namespace velmo
