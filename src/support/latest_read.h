// A folder or file the window shows what it holds (a list of ports, the family's snapshots), read off the
// window's thread, so a disk or folder that hangs holds up that one read and never the window.
#pragma once

#include "support/background.h"

#include <QObject>

#include <functional>
#include <optional>
#include <thread>
#include <utility>

namespace velmo
{

// One read in flight per reader: a request while it runs is kept (the latest one) and read once it ends, so
// a read that hangs for minutes leaves one thread waiting on it, never a pile. Each result is delivered on
// the context's thread, in order, unless the reader was reset after the read was asked for. A member of its
// context; nothing is delivered once the context is gone.
template <typename Result> class LatestRead
{
  public:
    using Work = std::function<Result()>;
    using Deliver = std::function<void(Result)>;

    explicit LatestRead(QObject* context) : context_(context) {}
    LatestRead(const LatestRead&) = delete;
    LatestRead& operator=(const LatestRead&) = delete;

    // A read asked for whose result has not been delivered yet.
    bool reading() const { return inFlight_ || next_.has_value(); }

    void request(Work work, Deliver deliver)
    {
        next_.emplace(std::move(work), std::move(deliver));
        if (!inFlight_)
            startNext();
    }

    // What was asked so far is delivered to nobody (a read in flight still runs to its end).
    void reset()
    {
        ++generation_;
        next_.reset();
    }

  private:
    void startNext()
    {
        auto [work, deliver] = std::move(*next_);
        next_.reset();
        inFlight_ = true;
        // A thread of its own rather than the pool's: a read that hangs must not take a worker that other
        // work waits for. Not counted as background work, so a quit never waits on it.
        std::thread(detail::deliveredWork(
                        context_, std::move(work),
                        [this, generation = generation_, deliver = std::move(deliver)](Result result) {
                            inFlight_ = false;
                            if (generation == generation_)
                                deliver(std::move(result));
                            // A request made while this one ran reads now: the result
                            // above may already be older than what it asked for.
                            if (next_ && !inFlight_)
                                startNext();
                        }))
            .detach();
    }

    QObject* context_;
    bool inFlight_ = false;
    std::optional<std::pair<Work, Deliver>> next_;
    quint64 generation_ = 0;
};

} // namespace velmo
