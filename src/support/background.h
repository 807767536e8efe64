#pragma once

#include "support/background_work.h"

#include <QObject>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace velmo
{

namespace detail
{
// Hands a finished result to the GUI-thread context, or drops it when the context was destroyed
// meanwhile. Posting and the context's destruction exclude each other, so no event reaches a dead object.
class DeliveryChannel : public std::enable_shared_from_this<DeliveryChannel>
{
  public:
    explicit DeliveryChannel(QObject* context);
    ~DeliveryChannel();
    void watch();
    void post(std::function<void()> delivery);

  private:
    std::mutex mutex_;
    QObject* context_;
    QMetaObject::Connection destroyedConnection_;
};
} // namespace detail

// Hands any number of deliveries from worker threads to the thread of `context`, in order, and drops them
// once `context` is gone. Copies share one channel, so a progress callback can be copied into the work.
class GuiDelivery
{
  public:
    explicit GuiDelivery(QObject* context);
    void post(std::function<void()> delivery) const;

  private:
    std::shared_ptr<detail::DeliveryChannel> channel_;
};

namespace detail
{
// The one body of every "work off the window's thread, result on it" helper: runs `work`, then posts
// `deliver(result)` (or `deliver()` for void work) to the thread of `context`, dropped once it is gone.
template <typename Work, typename Deliver> auto deliveredWork(QObject* context, Work work, Deliver deliver)
{
    return [delivery = GuiDelivery(context), work = std::move(work), deliver = std::move(deliver)]() mutable {
        if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
            work();
            delivery.post([deliver]() mutable { deliver(); });
        } else {
            auto result = std::make_shared<std::invoke_result_t<Work&>>(work());
            delivery.post([deliver, result]() mutable { deliver(std::move(*result)); });
        }
    };
}
// Lowers the calling thread's CPU priority a little, once per thread: background work, and the threads it
// starts (they inherit it), yields to the window's thread when the cores are busy, so a press or a quit
// during a scan is answered at once.
void yieldToWindow();
} // namespace detail

// The pool of the work below: the program's own, never destroyed, since the application object's end waits
// for everything on Qt's global pool, and a read hung on a disk would hold a quit for as long.
QThreadPool& backgroundPool();

// Runs `work` on the background pool and then `deliver(result)` on the thread of `context` (the GUI
// thread for widgets). Nothing is delivered when `context` is gone by then. Stale results are the
// caller's to drop: capture the generation counter in `deliver` and compare it there. The work counts as
// left-over background work (see BackgroundJob) until it has run.
template <typename Work, typename Deliver> void runInBackground(QObject* context, Work work, Deliver deliver)
{
    auto job = std::make_shared<BackgroundJob>();
    backgroundPool().start(
        [job, run = detail::deliveredWork(context, std::move(work), std::move(deliver))]() mutable {
            detail::yieldToWindow();
            run();
            job->finish();
        });
}

} // namespace velmo
