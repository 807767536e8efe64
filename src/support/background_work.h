#pragma once

#include <chrono>

namespace velmo
{

// One piece of work running off the GUI thread, counted from its submission until it finishes, so the
// process can wait for what is left before it exits. Owners cancel their work when they go away; the exit
// then waits for the cancelled work to wind down rather than cutting it off mid-write.
class BackgroundJob
{
  public:
    BackgroundJob();
    ~BackgroundJob();
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // The work's last step, on its own thread (the destructor calls it when nobody did). Releases the
    // thread's crypto state first: pool threads are detached and outlive the wait, so their exit hooks
    // could otherwise still be freeing that state while the process ends.
    void finish();

  private:
    bool finished_ = false;
};

namespace BackgroundWork
{
// Blocks until no counted work is left or `timeout` has passed; true when none is left.
bool waitForAll(std::chrono::milliseconds timeout);
int unfinishedCount();
} // namespace BackgroundWork

} // namespace velmo
