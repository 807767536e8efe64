#include "support/process_end.h"

#include "support/background_work.h"
#include "support/cancellation_flag.h"
#include "support/durable_files.h"
#include "support/stale_file_sweeps.h"
#include "support/user_defaults.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <semaphore.h>
#include <thread>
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
// Posted once, as the end begins (sem_post may be called from a signal handler): wakes the watch.
sem_t endBegun;
std::atomic<bool> watched{false};

// How long the event loop has to end after a quit, and then the window's thread to end the process, before
// the watch ends it without them.
constexpr auto loopEnds = std::chrono::milliseconds(500);
constexpr auto processEnds = std::chrono::milliseconds(900);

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
    if (!endBegan.compare_exchange_strong(expected, now))
        return;
    CancellationFlag::cancelEvery();
    if (watched.load())
        ::sem_post(&endBegun);
}

void watchProcessEnd()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (::sem_init(&endBegun, 0, 0) != 0)
            return;
        std::thread([] {
            while (::sem_wait(&endBegun) != 0 && errno == EINTR) {
            }
            std::this_thread::sleep_until(processEndBegan() + loopEnds);
            if (eventLoopEnded())
                std::this_thread::sleep_until(processEndBegan() + processEnds);
            endProcessNow();
        }).detach();
        // An end begun before the watch was there is not posted by beginProcessEnd: posted here.
        if (!watched.exchange(true) && endBegan.load() != 0)
            ::sem_post(&endBegun);
    });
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
