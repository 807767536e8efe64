#pragma once

#include "support/background.h"

#include <utility>

namespace velmo
{

// The value a request counter held when a request started. The request stays current while the counter
// still holds it; a reset or a newer request moves the counter on. The counter must live as long as the
// context the result is delivered to (it is a field of that object's state).
template <typename Counter> class GenerationTicket
{
  public:
    explicit GenerationTicket(const Counter& counter) : counter_(&counter), value_(counter) {}

    bool operator()() const { return *counter_ == value_; }
    Counter value() const { return value_; }

  private:
    const Counter* counter_;
    Counter value_;
};

// Current only while every one of `tests` is.
template <typename... Tests> auto allCurrent(Tests... tests)
{
    return [tests...] { return (tests() && ...); };
}

// Runs `work` on the global thread pool and `apply(result)` on the thread of `context`, but only when
// `isCurrent()` still holds there; a stale result, or one for a context that is gone, is dropped.
template <typename IsCurrent, typename Work, typename Apply>
void runGuardedInBackground(QObject* context, IsCurrent isCurrent, Work work, Apply apply)
{
    runInBackground(context, std::move(work),
                    [isCurrent = std::move(isCurrent), apply = std::move(apply)](auto&&... result) mutable {
                        if (!isCurrent())
                            return;
                        apply(std::forward<decltype(result)>(result)...);
                    });
}

// Progress and other interim deliveries of a request, with the same guard as its result.
template <typename IsCurrent> class GuardedDelivery
{
  public:
    GuardedDelivery(QObject* context, IsCurrent isCurrent)
        : delivery_(context), isCurrent_(std::move(isCurrent))
    {
    }

    template <typename Apply> void post(Apply apply) const
    {
        delivery_.post([isCurrent = isCurrent_, apply = std::move(apply)]() mutable {
            if (isCurrent())
                apply();
        });
    }

  private:
    GuiDelivery delivery_;
    IsCurrent isCurrent_;
};

} // namespace velmo
