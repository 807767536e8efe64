#include "support/background.h"

#include <QMetaObject>

#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace velmo::detail
{

DeliveryChannel::DeliveryChannel(QObject* context) : context_(context) {}

// The watch ends with the channel rather than with its first delivery, so a channel that posts several
// times still learns of the context's destruction.
DeliveryChannel::~DeliveryChannel()
{
    QObject::disconnect(destroyedConnection_);
}

void DeliveryChannel::watch()
{
    // Direct connection: runs in the destroying thread while a worker may be posting.
    std::weak_ptr<DeliveryChannel> weak = weak_from_this();
    destroyedConnection_ = QObject::connect(context_, &QObject::destroyed, [weak] {
        if (auto self = weak.lock()) {
            std::lock_guard lock(self->mutex_);
            self->context_ = nullptr;
        }
    });
}

void DeliveryChannel::post(std::function<void()> delivery)
{
    std::lock_guard lock(mutex_);
    if (!context_)
        return;
    auto self = shared_from_this();
    QMetaObject::invokeMethod(
        context_, [self, delivery = std::move(delivery)] { delivery(); }, Qt::QueuedConnection);
}

void yieldToWindow()
{
    // 5 steps: about a third of the window thread's share of a busy core, without starving the work.
    constexpr int lowerBy = 5;
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    const auto thread = static_cast<id_t>(::gettid());
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, thread, now + lowerBy);
}

} // namespace velmo::detail

namespace velmo
{

QThreadPool& backgroundPool()
{
    static auto* pool = new QThreadPool;
    return *pool;
}

GuiDelivery::GuiDelivery(QObject* context) : channel_(std::make_shared<detail::DeliveryChannel>(context))
{
    channel_->watch();
}

void GuiDelivery::post(std::function<void()> delivery) const
{
    channel_->post(std::move(delivery));
}

} // namespace velmo
