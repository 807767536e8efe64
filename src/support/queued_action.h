// One action of a controller whose work runs on one of the file write queues (a button that stores, an
// export's read, a merge): each start is queued at once behind what was asked before it, and its delivery
// runs on the controller's thread, in the order started. The action and its controller know what it has in
// flight, and which control each piece of it answers, so nothing else keeps a list of what is under way or
// of which control waits for it.
#pragma once

#include "support/file_write_queues.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <utility>

namespace velmo
{

namespace detail
{
// What the actions of one context have in flight, each piece with the control it answers (none: null); a
// child of that context.
class ActionsInFlight : public QObject
{
  public:
    explicit ActionsInFlight(QObject* context);
    static ActionsInFlight* of(QObject* context);

    // A piece of work in flight, or a press under way, answering `control`; the answer names it for remove().
    quint64 add(const QObject* control);
    void remove(quint64 entry);
    bool empty() const { return entries_.empty(); }
    // `control` is the one a piece answers, or the same control rebuilt: of its name and kind, acting on the
    // same item (support/item_key.h), as a row refilled or a form built anew in another row has it.
    bool answers(const QObject* control) const;

  private:
    struct Answered {
        QPointer<const QObject> control;
        QString item; // empty: a control of no item, known by itself alone
        QString name;
        const QMetaObject* kind = nullptr;
    };
    quint64 next_ = 0;
    std::map<quint64, Answered> entries_;
};
} // namespace detail

// Each action is a member of its controller (`context`), which gets the deliveries on its thread; once it is
// gone they are dropped, while the work still runs (a quit waits for every write). Nothing is refused or held
// outside the queue: a start while earlier work runs waits behind it, so what was pressed before a quit is
// written before the process ends.
class QueuedAction
{
  public:
    // `atEnd`: an action that only reads (a load) is not waited for by the process end.
    QueuedAction(QObject* context, SerialQueue& queue, AtProcessEnd atEnd = AtProcessEnd::waitedFor)
        : context_(context), queue_(queue), atEnd_(atEnd), inFlight_(detail::ActionsInFlight::of(context))
    {
    }
    QueuedAction(const QueuedAction&) = delete;
    QueuedAction& operator=(const QueuedAction&) = delete;

    // Work of this action is queued or running, or its result not yet delivered.
    bool running() const { return undelivered_ > 0; }
    int undelivered() const { return undelivered_; }

    // Queues `work` on the action's queue, then runs `deliver` with its result on the context's thread: each
    // start's own `deliver`, in the order started. `control`, the control pressed for it, waits for it
    // meanwhile (controlWaits).
    template <typename Work, typename Deliver> void start(const QObject* control, Work work, Deliver deliver)
    {
        ++undelivered_;
        const quint64 entry = inFlight_->add(control);
        runQueued(
            queue_, context_, std::move(work),
            [this, entry, deliver = std::move(deliver)](auto&&... outcome) mutable {
                --undelivered_;
                if (inFlight_)
                    inFlight_->remove(entry);
                deliver(std::forward<decltype(outcome)>(outcome)...);
            },
            atEnd_);
    }
    // A start no control waits on.
    template <typename Work, typename Deliver> void start(Work work, Deliver deliver)
    {
        start(nullptr, std::move(work), std::move(deliver));
    }

    // `context` or an object under it has an action with work in flight, or a press under way (PressAction).
    static bool inFlight(const QObject* context);
    // `control` waits for its own outcome: an action of `context`, or of an object under it, has work in
    // flight or a press under way that answers it. The one answer to "what waits": no page lists it.
    static bool controlWaits(const QObject* context, const QObject* control);

  private:
    QObject* context_;
    SerialQueue& queue_;
    AtProcessEnd atEnd_;
    QPointer<detail::ActionsInFlight> inFlight_;
    int undelivered_ = 0;
};

} // namespace velmo
