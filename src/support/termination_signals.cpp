#include "support/termination_signals.h"

#include "support/durable_files.h"
#include "support/process_end.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <semaphore.h>
#include <thread>
#include <unistd.h>

namespace velmo
{

namespace
{

int wakeFds[2] = {-1, -1};
constexpr int endingSignals[] = {SIGTERM, SIGINT, SIGHUP};
std::atomic<bool> requested{false};
// Until the event loop's first turn, when main() asked for it.
std::atomic<bool> endsAtOnce{false};
static_assert(std::atomic<bool>::is_always_lock_free);
// Posted by the first signal (sem_post may be called from a handler): wakes the end's watch.
sem_t signalled;

// How long the event loop has to take a signal and close the windows, and then to finish the end itself,
// before the watch ends the process without it: a quit stays within a second whatever the window's thread
// waits on. Waits for writes under way come on top.
constexpr auto loopTakesSignal = std::chrono::milliseconds(500);
constexpr auto loopEndsProcess = std::chrono::milliseconds(900);

// A thread of its own that the signal wakes: when the window's thread has not ended the process in time (it
// waits in a stat of a disk that hangs, say), the watch runs the same end itself.
void watchForStuckEnd()
{
    std::thread([] {
        while (::sem_wait(&signalled) != 0 && errno == EINTR) {
        }
        const auto came = std::chrono::steady_clock::now();
        beginProcessEnd();
        std::this_thread::sleep_until(came + loopTakesSignal);
        if (eventLoopEnded())
            std::this_thread::sleep_until(came + loopEndsProcess);
        endProcessNow();
    }).detach();
}

// Only async-signal-safe calls. The first signal: while `endsAtOnce` holds, the process ends here (status 0);
// else one byte to the loop (kept in the pipe until the loop reads it). A second of any kind (TERM, then INT
// from a shell, or HUP from the session) ends the process as the signal does by default. Either way the
// temporaries of writes under way go first: an export cut off must not leave one in a folder the operator
// chose.
void requestQuit(int signal)
{
    if (!requested.exchange(true)) {
        if (endsAtOnce.load()) {
            DurableFiles::removeTemporariesInFlight();
            ::_exit(0);
        }
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFds[1], &byte, 1);
        ::sem_post(&signalled);
        return;
    }
    DurableFiles::removeTemporariesInFlight();
    struct sigaction defaultAction {
    };
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    for (const int ending : endingSignals)
        ::sigaction(ending, &defaultAction, nullptr);
    // Blocked while this handler runs: delivered, by default, as it returns.
    ::raise(signal);
}

} // namespace

void keepTerminationSignals(SignalBeforeLoop beforeLoop)
{
    if (wakeFds[0] >= 0 || ::sem_init(&signalled, 0, 0) != 0 || ::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    endsAtOnce.store(beforeLoop == SignalBeforeLoop::endsProcess);
    struct sigaction action {
    };
    action.sa_handler = requestQuit;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Each handler blocks the other two while it runs, so two signals at once still quit once.
    for (const int signal : endingSignals)
        sigaddset(&action.sa_mask, signal);
    for (const int signal : endingSignals)
        ::sigaction(signal, &action, nullptr);
}

void quitOnTerminationSignals(std::function<void()> quit)
{
    keepTerminationSignals();
    static bool taken = false;
    if (wakeFds[0] < 0 || taken)
        return;
    taken = true;
    watchForStuckEnd();
    // From the loop's first turn on, the notifier takes a signal.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { endsAtOnce.store(false); });
    auto* notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, QCoreApplication::instance());
    if (!quit)
        quit = [] { QCoreApplication::quit(); };
    QObject::connect(notifier, &QSocketNotifier::activated, QCoreApplication::instance(),
                     [quit = std::move(quit)] {
                         char byte = 0;
                         while (::read(wakeFds[0], &byte, 1) > 0) {
                         }
                         quit();
                     });
}

bool terminationRequested()
{
    return requested.load(std::memory_order_relaxed);
}

} // namespace velmo
