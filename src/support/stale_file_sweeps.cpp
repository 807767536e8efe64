#include "support/stale_file_sweeps.h"

#include "support/termination_signals.h"

#include <atomic>
#include <memory>
#include <pthread.h>
#include <thread>

namespace velmo
{

namespace
{

// Raised by each stop: a sweep started before it does nothing more.
std::atomic<unsigned> stops{0};

// The sweeps still running, and what runs after the last.
struct Remaining {
    explicit Remaining(std::function<void()> last) : finished(std::move(last)) {}
    const unsigned startedAfter = stops.load();
    std::atomic<int> count{0};
    std::function<void()> finished;

    bool stopped() const { return stops.load() != startedAfter || terminationRequested(); }

    void end()
    {
        if (--count == 0 && finished)
            finished();
    }
};

void run(const StaleFileSweep& sweep, const std::shared_ptr<Remaining>& remaining)
{
    const QStringList found = remaining->stopped() ? QStringList() : sweep.list();
    if (found.isEmpty() || remaining->stopped()) {
        remaining->end();
        return;
    }
    const auto remove = [remove = sweep.remove, found, remaining] {
        if (!remaining->stopped())
            remove(found);
        remaining->end();
    };
    if (sweep.queue)
        sweep.queue->async(remove, AtProcessEnd::cutOff); // tidying nobody asked for
    else
        remove();
}

} // namespace

void startStaleFileSweeps(std::vector<StaleFileSweep> sweeps, std::function<void()> finished)
{
    auto remaining = std::make_shared<Remaining>(std::move(finished));
    remaining->count = int(sweeps.size()) + 1;
    // Each on a thread of its own: a folder that hangs holds back no other sweep. Detached and never counted
    // as background work, so neither the exit nor the application object's end waits for one.
    for (StaleFileSweep& sweep : sweeps) {
        std::thread([sweep = std::move(sweep), remaining] {
            ::pthread_setname_np(::pthread_self(), "stale sweep");
            run(sweep, remaining);
        }).detach();
    }
    remaining->end();
}

void stopStaleFileSweeps()
{
    ++stops;
}

} // namespace velmo
