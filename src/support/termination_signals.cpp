#include "support/termination_signals.h"

#include "support/durable_files.h"
#include "support/process_end.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <fcntl.h>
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
        // Async-signal-safe too: it wakes the end's watch, which ends the process should the loop not.
        beginProcessEnd();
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
    if (wakeFds[0] >= 0 || ::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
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
    watchProcessEnd();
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
