#pragma once

#include "support/background_work.h"

#include <QObject>
#include <QThreadPool>
#include <functional>
#include <memory>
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

// Runs `work` on the global thread pool and then `deliver(result)` on the thread of `context` (the GUI
// thread for widgets). Nothing is delivered when `context` is gone by then. Stale results are the
// caller's to drop: capture the generation counter in `deliver` and compare it there. The work counts as
// left-over background work (see BackgroundJob) until it has run.
template <typename Work, typename Deliver> void runInBackground(QObject* context, Work work, Deliver deliver)
{
    auto channel = std::make_shared<detail::DeliveryChannel>(context);
    channel->watch();
    auto job = std::make_shared<BackgroundJob>();
    QThreadPool::globalInstance()->start([channel, job, work = std::move(work),
                                          deliver = std::move(deliver)]() mutable {
        if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
            work();
            channel->post([deliver = std::move(deliver)]() mutable { deliver(); });
        } else {
            auto result = std::make_shared<std::invoke_result_t<Work&>>(work());
            channel->post([deliver = std::move(deliver), result]() mutable { deliver(std::move(*result)); });
        }
        job->finish();
    });
}

} // namespace velmo
