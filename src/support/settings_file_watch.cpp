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

} // namespace

SettingsFileWatch::SettingsFileWatch(std::function<bool()> readChanged, QObject* parent)
    : QObject(parent), readChanged_(std::move(readChanged)), watcher_(new QFileSystemWatcher(this)),
      quiet_(new QTimer(this))
{
    quiet_->setSingleShot(true);
    connect(quiet_, &QTimer::timeout, this, &SettingsFileWatch::quietEnded);
    // A write replaces the file by rename, which ends a watch on the file itself: the folder's watch sees
    // the new one arrive.
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &SettingsFileWatch::noticed);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &SettingsFileWatch::noticed);
}

void SettingsFileWatch::watch(const QString& path)
{
    if (path != path_) {
        if (!watcher_->files().isEmpty())
            watcher_->removePaths(watcher_->files());
        path_ = path;
    }
    const QFileInfo file(path);
    QString folder = file.absolutePath();
    // Before the first write the folder may not exist yet: watch the nearest one that does, to see it come.
    while (!QFileInfo(folder).isDir() && QFileInfo(folder).absolutePath() != folder)
        folder = QFileInfo(folder).absolutePath();
    const QStringList watched = watcher_->directories();
    for (const QString& old : watched) {
        if (old != folder)
            watcher_->removePath(old);
    }
    QStringList paths;
    if (!watched.contains(folder))
        paths << folder;
    if (file.exists() && !watcher_->files().contains(file.absoluteFilePath()))
        paths << file.absoluteFilePath();
    if (!paths.isEmpty())
        watcher_->addPaths(paths);
}

void SettingsFileWatch::noticed()
{
    // Every notice starts the wait again, so a file written in many steps is read once they pause.
    retryMilliseconds_ = firstSettleRetryMilliseconds;
    quiet_->start(quietMilliseconds);
}

void SettingsFileWatch::quietEnded()
{
    watch(path_);
    if (readChanged_()) {
        retryMilliseconds_ = firstSettleRetryMilliseconds;
        return;
    }
    quiet_->start(retryMilliseconds_);
    retryMilliseconds_ = std::min(retryMilliseconds_ * 2, longestSettleRetryMilliseconds);
}

} // namespace velmo
