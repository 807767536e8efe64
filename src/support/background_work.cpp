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
};

// Never destroyed: work may still finish while static objects are torn down.
Tally& tally()
{
    static auto* shared = new Tally;
    return *shared;
}

} // namespace

BackgroundJob::BackgroundJob()
{
    std::lock_guard lock(tally().mutex);
    ++tally().unfinished;
}

BackgroundJob::~BackgroundJob()
{
    finish();
}

void BackgroundJob::finish()
{
    if (finished_)
        return;
    finished_ = true;
    SHA256::releaseThreadState();
    Tally& shared = tally();
    std::lock_guard lock(shared.mutex);
    if (--shared.unfinished == 0)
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

} // namespace BackgroundWork

} // namespace velmo
