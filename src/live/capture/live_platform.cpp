/*
 * Implements the real clock from std::chrono in floating seconds, and the poster through the Qt
 * event loop of a guarded context object.
 */
#include "live/capture/live_platform.h"

#include <QDateTime>
#include <QTimer>
#include <chrono>

namespace velmo
{

double LiveClock::uptimeSeconds() const
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}

double LiveClock::wallClockSeconds() const
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}

void QueuedPoster::post(std::function<void()> work)
{
    // A null context means the object is gone; the work is dropped.
    if (QObject* context = context_.data())
        QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

void QueuedPoster::postAfter(double seconds, std::function<void()> work)
{
    // The delay truncates to whole milliseconds: 1.9999 s becomes 1,999 ms.
    if (QObject* context = context_.data())
        QTimer::singleShot(static_cast<int>(seconds * 1000.0), context, std::move(work));
}

} // namespace velmo
