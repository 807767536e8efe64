#include "support/serial_queue.h"

#include "support/background_work.h"

#include <memory>

namespace velmo
{

SerialQueue::SerialQueue(const QString& label) : label_(label)
{
    pool_.setMaxThreadCount(1);
    pool_.setObjectName(label);
    // The worker stays: a serial queue is long-lived and jobs arrive in bursts.
    pool_.setExpiryTimeout(-1);
}

SerialQueue::~SerialQueue()
{
    pool_.waitForDone();
}

void SerialQueue::async(std::function<void()> job, AtProcessEnd atEnd)
{
    auto counted = std::make_shared<BackgroundJob>(atEnd);
    ++queued_;
    pool_.start([counted, job = std::move(job)] {
        job();
        counted->finish();
    });
}

void SerialQueue::waitForDone()
{
    pool_.waitForDone();
}

} // namespace velmo
