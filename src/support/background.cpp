#include "support/background.h"

#include <QMetaObject>

namespace velmo::detail
{

DeliveryChannel::DeliveryChannel(QObject* context) : context_(context) {}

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
        context_,
        [self, delivery = std::move(delivery)] {
            QObject::disconnect(self->destroyedConnection_);
            delivery();
        },
        Qt::QueuedConnection);
}

} // namespace velmo::detail
