#include "support/settings_file_watch.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <algorithm>

namespace velmo
{

namespace
{

constexpr int quietMilliseconds = int(settingsNoticeQuiet.count());
constexpr int firstSettleRetryMilliseconds = int(settingsWatchFirstRetry.count());
constexpr int longestSettleRetryMilliseconds = int(settingsWatchLongestRetry.count());
constexpr int lookMilliseconds = int(settingsWatchLook.count());

} // namespace

// Lives on the watch's thread; every member runs there.
class SettingsFileWatch::Watcher : public QObject
{
  public:
    explicit Watcher(std::function<bool()> readChanged) : readChanged_(std::move(readChanged)) {}

    void watch(const QString& path)
    {
        const bool moved = path != path_;
        if (!files_) {
            // Made here, so its notices come to this thread.
            files_ = new QFileSystemWatcher(this);
            quiet_ = new QTimer(this);
            quiet_->setSingleShot(true);
            connect(quiet_, &QTimer::timeout, this, &Watcher::quietEnded);
            // A write replaces the file by rename, which ends a watch on the file itself: the folder's watch
            // sees the new one arrive.
            connect(files_, &QFileSystemWatcher::fileChanged, this, &Watcher::noticed);
            connect(files_, &QFileSystemWatcher::directoryChanged, this, &Watcher::noticed);
            look_ = new QTimer(this);
            connect(look_, &QTimer::timeout, this, &Watcher::noticed);
            look_->start(lookMilliseconds);
        }
        if (moved) {
            if (!files_->files().isEmpty())
                files_->removePaths(files_->files());
            path_ = path;
        }
        arm();
        if (moved)
            noticed();
    }

    void noticed()
    {
        if (!quiet_)
            return;
        // Every notice starts the wait again, so a file written in many steps is read once they pause.
        retryMilliseconds_ = firstSettleRetryMilliseconds;
        quiet_->start(quietMilliseconds);
    }

  private:
    void arm()
    {
        const QFileInfo file(path_);
        QString folder = file.absolutePath();
        // Before the first write the folder may not exist yet: watch the nearest one that does, to see it
        // come.
        while (!QFileInfo(folder).isDir() && QFileInfo(folder).absolutePath() != folder)
            folder = QFileInfo(folder).absolutePath();
        const QStringList watched = files_->directories();
        for (const QString& old : watched) {
            if (old != folder)
                files_->removePath(old);
        }
        QStringList paths;
        if (!watched.contains(folder))
            paths << folder;
        if (file.exists() && !files_->files().contains(file.absoluteFilePath()))
            paths << file.absoluteFilePath();
        if (!paths.isEmpty())
            files_->addPaths(paths);
    }

    void quietEnded()
    {
        arm();
        if (readChanged_()) {
            retryMilliseconds_ = firstSettleRetryMilliseconds;
            return;
        }
        quiet_->start(retryMilliseconds_);
        retryMilliseconds_ = std::min(retryMilliseconds_ * 2, longestSettleRetryMilliseconds);
    }

    std::function<bool()> readChanged_;
    QString path_;
    QFileSystemWatcher* files_ = nullptr;
    QTimer* quiet_ = nullptr;
    QTimer* look_ = nullptr;
    int retryMilliseconds_ = firstSettleRetryMilliseconds;
};

SettingsFileWatch::SettingsFileWatch(std::function<bool()> readChanged)
    : watcher_(new Watcher(std::move(readChanged)))
{
    thread_.setObjectName(QStringLiteral("settings file watch"));
    watcher_->moveToThread(&thread_);
    thread_.start();
}

SettingsFileWatch::~SettingsFileWatch()
{
    // Deleted on its own thread, as its watcher and timer must be, and the thread ends with that.
    QMetaObject::invokeMethod(
        watcher_,
        [watcher = watcher_] {
            delete watcher;
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    thread_.wait();
}

void SettingsFileWatch::watch(const QString& path)
{
    QMetaObject::invokeMethod(
        watcher_, [watcher = watcher_, path] { watcher->watch(path); }, Qt::QueuedConnection);
}

void SettingsFileWatch::noticed()
{
    QMetaObject::invokeMethod(
        watcher_, [watcher = watcher_] { watcher->noticed(); }, Qt::QueuedConnection);
}

} // namespace velmo
