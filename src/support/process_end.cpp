#include "support/process_end.h"

#include "support/background_work.h"
#include "support/cancellation_flag.h"
#include "support/durable_files.h"
#include "support/stale_file_sweeps.h"
#include "support/user_defaults.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMO_LEAK_CHECK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELMO_LEAK_CHECK 1
#endif
#ifdef VELMO_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace velmo
{

namespace
{

using Clock = std::chrono::steady_clock;

std::atomic<Clock::rep> endBegan{0};
std::atomic<bool> loopEnded{false};

// Taken by the one end that writes the pending values and exits; never released, so the other waits for the
// exit.
std::mutex& exitLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

// Every write pressed or chosen before the quit ends first, however slow the disk: the settings actions, the
// logbook's writes and the exports, each file whole or not there (a second termination signal ends the
// process at once). Then the values typed into bound fields that the pause before their write has not yet
// reached.
void finishWrites()
{
    BackgroundWork::waitForWrites();
    exitLock().lock();
    UserDefaults::writeEveryPending();
}

} // namespace

void beginProcessEnd()
{
    Clock::rep expected = 0;
    // A clock reading of 0 is taken as "not begun": 1 tick later is the same moment.
    const Clock::rep now = std::max<Clock::rep>(Clock::now().time_since_epoch().count(), 1);
    if (endBegan.compare_exchange_strong(expected, now))
        CancellationFlag::cancelEvery();
}

std::chrono::steady_clock::time_point processEndBegan()
{
    return Clock::time_point(Clock::duration(endBegan.load()));
}

void noteEventLoopEnded()
{
    beginProcessEnd();
    loopEnded.store(true);
}

bool eventLoopEnded()
{
    return loopEnded.load();
}

void endProcess(int status)
{
    finishWrites();
    std::fflush(nullptr);
#ifdef VELMO_LEAK_CHECK
    // The check a sanitizer build runs at exit; it ends the process itself when it finds a leak.
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}

void endProcessNow()
{
    beginProcessEnd();
    stopStaleFileSweeps();
    finishWrites();
    // What is still in flight belongs to work cut off (a read's or a computation's file), never a write asked
    // for: those ended above.
    DurableFiles::removeTemporariesInFlight();
    ::_exit(0);
}

} // namespace velmo
