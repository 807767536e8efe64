#include "support/ui/folder_reader_aside.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QThread>

#include <mutex>
#include <set>

namespace velmo
{

namespace
{

// Where the readers end: started once and never joined, since a reader may wait on its disk forever.
QThread& endingThread()
{
    static QThread* thread = [] {
        auto* started = new QThread;
        started->setObjectName(QStringLiteral("folder readers ending"));
        started->start(QThread::LowestPriority);
        return started;
    }();
    return *thread;
}

// The readers set aside and not yet ended: kept in reach until then.
struct Aside {
    std::mutex mutex;
    std::set<QObject*> models;
};

Aside& aside()
{
    static auto* kept = new Aside;
    return *kept;
}

void endOffTheWindowsThread(QFileSystemModel* model)
{
    model->moveToThread(&endingThread());
    QMetaObject::invokeMethod(
        model,
        [model] {
            delete model;
            Aside& kept = aside();
            const std::lock_guard lock(kept.mutex);
            kept.models.erase(model);
        },
        Qt::QueuedConnection);
}

} // namespace

void setFolderReaderAside(QFileDialog* panel)
{
    auto* model = panel->findChild<QFileSystemModel*>(QString(), Qt::FindDirectChildrenOnly);
    if (!model)
        return;
    {
        Aside& kept = aside();
        const std::lock_guard lock(kept.mutex);
        kept.models.insert(model);
    }
    // The dialog's own end still reads the model (its history), on this thread: it moves once that is over.
    model->setParent(nullptr);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [model] { endOffTheWindowsThread(model); }, Qt::QueuedConnection);
}

} // namespace velmo
