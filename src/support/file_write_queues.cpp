#include "support/file_write_queues.h"

#include <QHash>

#include <mutex>

namespace velmo
{

namespace
{
struct Queues {
    std::mutex lock;
    QHash<QString, SerialQueue*> byName;
};

// Never destroyed: the process end waits for the jobs, not a destructor.
Queues& queues()
{
    static auto* shared = new Queues;
    return *shared;
}
} // namespace

SerialQueue& fileWriteQueue(const QString& name)
{
    Queues& shared = queues();
    std::lock_guard guard(shared.lock);
    SerialQueue*& queue = shared.byName[name];
    if (!queue)
        queue = new SerialQueue(name);
    return *queue;
}

void waitForFileWrites()
{
    QList<SerialQueue*> all;
    {
        std::lock_guard guard(queues().lock);
        all = queues().byName.values();
    }
    for (SerialQueue* queue : all)
        queue->waitForDone();
}

} // namespace velmo
