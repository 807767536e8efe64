// One settings action of a controller (a button that stores, a picker): the write on the settings queue,
// the sentence after it, a second press ignored or held while it runs.
#pragma once

#include "support/settings_writes.h"

#include <QObject>

#include <functional>
#include <utility>

namespace velmo
{

// Each action of a controller is one of these, a member of the controller (`context`), which gets the
// deliveries on its thread; once it is gone they are dropped. While a write runs, `start` refuses a second
// one (a button's second press is ignored) and `startOrHold` keeps the latest request for once the running
// write was delivered, so a later choice is written after the earlier one and never undone.
class SettingsAction
{
  public:
    explicit SettingsAction(QObject* context) : context_(context) {}
    SettingsAction(const SettingsAction&) = delete;
    SettingsAction& operator=(const SettingsAction&) = delete;

    // A write of this action is on the settings queue and not yet delivered.
    bool running() const { return running_; }
    // A request waits for the running write.
    bool holding() const { return static_cast<bool>(held_); }

    // Runs `work` (a store's write) on the settings queue, then `deliver` with its result on the
    // context's thread. False, and nothing done, while a write of this action runs.
    template <typename Work, typename Deliver> bool start(Work work, Deliver deliver)
    {
        if (running_)
            return false;
        running_ = true;
        writeSettingsInBackground(context_, std::move(work),
                                  [this, deliver = std::move(deliver)](auto&&... outcome) mutable {
                                      running_ = false;
                                      deliver(std::forward<decltype(outcome)>(outcome)...);
                                      startHeld();
                                  });
        return true;
    }

    // Calls `request` (which starts the write) now when nothing runs, else once the running write was
    // delivered; a later request replaces one still held.
    void startOrHold(std::function<void()> request);

  private:
    void startHeld();

    QObject* context_;
    bool running_ = false;
    std::function<void()> held_;
};

} // namespace velmo
