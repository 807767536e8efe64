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
    // A job may queue another on a queue already waited for: wait again until a whole round queued nothing.
    for (;;) {
        QList<SerialQueue*> all;
        {
            std::lock_guard guard(queues().lock);
            all = queues().byName.values();
        }
        const auto queuedSoFar = [&all] {
            quint64 total = 0;
            for (const SerialQueue* queue : all)
                total += queue->queuedSoFar();
            return total;
        };
        const quint64 before = queuedSoFar();
        for (SerialQueue* queue : all)
            queue->waitForDone();
        std::lock_guard guard(queues().lock);
        if (queuedSoFar() == before && queues().byName.size() == all.size())
            return;
    }
}

} // namespace velmo
