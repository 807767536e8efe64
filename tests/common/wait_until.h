#pragma once
// Waiting in tests for something that happens on another thread or a later turn of the event loop.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>
#include <chrono>
#include <functional>

namespace velmo::test
{

// Runs the event loop (posted deliveries, timers, deferred deletions) until `done` holds; false when the
// limit passes first, so a hang fails the test rather than blocking it. The one limit is generous: a loaded
// machine or a sanitizer build is many times slower, and a condition that holds ends the wait at once.
inline constexpr std::chrono::seconds waitLimit{120};

inline bool waitUntil(const std::function<bool()>& done, std::chrono::seconds limit = waitLimit)
{
    const QDeadlineTimer deadline(limit);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

} // namespace velmo::test
