/*
 * Keeps one process-wide count of unfinished background jobs, and a second count of those the
 * process end waits for, both guarded by one mutex and one condition variable. A BackgroundJob
 * raises the counts when it is built and lowers them once, in finish() or its destructor, waking
 * any waiters. waitForAll and waitForWrites block on that condition until their own count reaches
 * zero.
 */
#include "support/background_work.h"

#include "support/sha256.h"

#include <condition_variable>
#include <mutex>

namespace velmo
{

namespace
{

struct Tally {
    std::mutex mutex;
    std::condition_variable drained;
    int unfinished = 0;
    int writes = 0; // of them, the ones the process end waits for
};

// Never destroyed: work may still finish while static objects are torn down.
Tally& tally()
{
    static auto* shared = new Tally;
    return *shared;
}

} // namespace

BackgroundJob::BackgroundJob(AtProcessEnd atEnd) : atEnd_(atEnd)
{
    std::lock_guard lock(tally().mutex);
    ++tally().unfinished;
    if (atEnd_ == AtProcessEnd::waitedFor)
        ++tally().writes;
}

BackgroundJob::~BackgroundJob()
{
    finish();
}

void BackgroundJob::finish()
{
    // finish() and the destructor may both run, so this flag keeps the counts from dropping twice
    // for one job.
    if (finished_)
        return;
    finished_ = true;
    SHA256::releaseThreadState();
    Tally& shared = tally();
    std::lock_guard lock(shared.mutex);
    --shared.unfinished;
    if (atEnd_ == AtProcessEnd::waitedFor)
        --shared.writes;
    // Wakes all waiters because waitForAll and waitForWrites share this condition but test
    // different counts, so each rechecks its own.
    shared.drained.notify_all();
}

namespace BackgroundWork
{

bool waitForAll(std::chrono::milliseconds timeout)
{
    Tally& shared = tally();
    std::unique_lock lock(shared.mutex);
    return shared.drained.wait_for(lock, timeout, [&] { return shared.unfinished == 0; });
}

int unfinishedCount()
{
    std::lock_guard lock(tally().mutex);
    return tally().unfinished;
}

void waitForWrites()
{
    Tally& shared = tally();
    std::unique_lock lock(shared.mutex);
    shared.drained.wait(lock, [&] { return shared.writes == 0; });
}

int unfinishedWrites()
{
    std::lock_guard lock(tally().mutex);
    return tally().writes;
}

} // namespace BackgroundWork

} // namespace velmo
