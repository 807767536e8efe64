// One settings action of a controller (a button that stores, a picker): each press or choice is one write
// on the settings queue, done in the order pressed, and its sentence goes to that press.
#pragma once

#include "support/settings_writes.h"

#include <QObject>

#include <utility>

namespace velmo
{

// Each action of a controller is one of these, a member of the controller (`context`), which gets the
// deliveries on its thread; once it is gone they are dropped, while the writes still run (a quit waits for
// them). Nothing is refused or held outside the queue: a press while earlier writes run waits behind them
// on the queue, so what was pressed before a quit is written before the process ends.
class SettingsAction
{
  public:
    explicit SettingsAction(QObject* context) : context_(context) {}
    SettingsAction(const SettingsAction&) = delete;
    SettingsAction& operator=(const SettingsAction&) = delete;

    // Writes of this action are on the settings queue and not all delivered yet.
    bool running() const { return undelivered_ > 0; }
    int undelivered() const { return undelivered_; }

    // Queues `work` (a store's write) on the settings queue, then runs `deliver` with its result on the
    // context's thread: each start's own `deliver`, in the order started.
    template <typename Work, typename Deliver> void start(Work work, Deliver deliver)
    {
        ++undelivered_;
        writeSettingsInBackground(context_, std::move(work),
                                  [this, deliver = std::move(deliver)](auto&&... outcome) mutable {
                                      --undelivered_;
                                      deliver(std::forward<decltype(outcome)>(outcome)...);
                                  });
    }

  private:
    QObject* context_;
    int undelivered_ = 0;
};

} // namespace velmo
