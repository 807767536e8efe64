#pragma once

#include <chrono>

namespace velmo
{

// What the process end does with a piece of work still running once the windows are gone.
enum class AtProcessEnd {
    cutOff,    // a read or a computation: its result is wanted by nobody, so a short grace at most
    waitedFor, // a write the operator asked for: waited for however slow the disk (a second termination
               // signal ends the process at once)
};

// One piece of work running off the GUI thread, counted from its submission until it finishes, so the
// process can wait for what is left before it exits. Owners cancel their work when they go away; the exit
// then gives the cancelled work a short grace to wind down and waits for every write to end.
class BackgroundJob
{
  public:
    explicit BackgroundJob(AtProcessEnd atEnd = AtProcessEnd::cutOff);
    ~BackgroundJob();
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // The work's last step, on its own thread (the destructor calls it when nobody did). Releases the
    // thread's crypto state first: pool threads are detached and outlive the wait, so their exit hooks
    // could otherwise still be freeing that state while the process ends.
    void finish();

  private:
    AtProcessEnd atEnd_;
    bool finished_ = false;
};

namespace BackgroundWork
{
// Blocks until no counted work is left or `timeout` has passed; true when none is left.
bool waitForAll(std::chrono::milliseconds timeout);
int unfinishedCount();
// Blocks until no work the process end waits for (AtProcessEnd::waitedFor) is left: a write queued
// behind a read still waits for that read, and a write that queues another is followed by it.
void waitForWrites();
int unfinishedWrites();
} // namespace BackgroundWork

} // namespace velmo
