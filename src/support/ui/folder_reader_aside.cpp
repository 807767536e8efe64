#include "support/ui/folder_reader_aside.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QPointer>

#include <set>

namespace velmo
{

namespace
{

// A folder the kernel makes up, read at once whatever the disks do: the reader's last, asked behind every
// folder it was given, so its end tells the reader is idle.
const QString lastFolder = QStringLiteral("/proc");

// The readers set aside and not yet ended: kept in reach until then.
std::set<QFileSystemModel*>& aside()
{
    static auto* kept = new std::set<QFileSystemModel*>;
    return *kept;
}

void endOnceIdle(QFileSystemModel* model)
{
    QObject::connect(model, &QFileSystemModel::directoryLoaded, model, [model](const QString& folder) {
        if (folder != lastFolder)
            return;
        aside().erase(model);
        model->deleteLater();
    });
    model->setRootPath(lastFolder);
}

} // namespace

void setFolderReaderAside(QFileDialog* panel)
{
    auto* model = panel->findChild<QFileSystemModel*>(QString(), Qt::FindDirectChildrenOnly);
    if (!model)
        return;
    aside().insert(model);
    // The dialog's own end still reads the model (its history): the last folder is asked once it is over.
    model->setParent(nullptr);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [model] { endOnceIdle(model); }, Qt::QueuedConnection);
}

} // namespace velmo
