// One action of a controller whose work runs on one of the file write queues (a button that stores, an
// export's read, a merge): each start is queued at once behind what was asked before it, and its delivery
// runs on the controller's thread, in the order started. The action and its controller know what it has in
// flight, so nothing else keeps a list of what is under way.
#pragma once

#include "support/file_write_queues.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <utility>

namespace velmo
{

namespace detail
{
// What the actions of one context (and the steps it holds) have in flight; a child of that context.
class ActionsInFlight : public QObject
{
  public:
    explicit ActionsInFlight(QObject* context);
    static ActionsInFlight* of(QObject* context);
    int count = 0;
};
} // namespace detail

// Each action is a member of its controller (`context`), which gets the deliveries on its thread; once it is
// gone they are dropped, while the work still runs (a quit waits for every queue). Nothing is refused or held
// outside the queue: a start while earlier work runs waits behind it, so what was pressed before a quit is
// written before the process ends.
class QueuedAction
{
  public:
    QueuedAction(QObject* context, SerialQueue& queue)
        : context_(context), queue_(queue), inFlight_(detail::ActionsInFlight::of(context))
    {
    }
    QueuedAction(const QueuedAction&) = delete;
    QueuedAction& operator=(const QueuedAction&) = delete;

    // Work of this action is queued or running, or its result not yet delivered.
    bool running() const { return undelivered_ > 0; }
    int undelivered() const { return undelivered_; }

    // Queues `work` on the action's queue, then runs `deliver` with its result on the context's thread: each
    // start's own `deliver`, in the order started.
    template <typename Work, typename Deliver> void start(Work work, Deliver deliver)
    {
        ++undelivered_;
        ++inFlight_->count;
        runQueued(queue_, context_, std::move(work),
                  [this, deliver = std::move(deliver)](auto&&... outcome) mutable {
                      --undelivered_;
                      --inFlight_->count;
                      deliver(std::forward<decltype(outcome)>(outcome)...);
                  });
    }

    // `context` or an object under it has an action with work in flight, or holds a step between two of
    // them (holdBetweenSteps).
    static bool inFlight(const QObject* context);

    // A step of an action that is on no queue (a file panel answered between a read and a write) keeps
    // `context` in flight as long as the returned hold lives: keep it in that step's callback.
    static std::shared_ptr<void> holdBetweenSteps(QObject* context);

  private:
    QObject* context_;
    SerialQueue& queue_;
    QPointer<detail::ActionsInFlight> inFlight_;
    int undelivered_ = 0;
};

} // namespace velmo
