// Notices of another process's write of the settings file.
#pragma once

#include "support/settings_settle_rules.h"

#include <QObject>
#include <QString>
#include <functional>

class QFileSystemWatcher;
class QTimer;

namespace velmo
{

// Watches the settings file and its folder (the nearest existing one before the first write) and, once the
// notices have been quiet briefly (every notice starts that wait again), calls `readChanged`; while that
// answers that the file has not settled (another program is writing it) it is called again a little later.
// Lives on the thread of the application's event loop.
class SettingsFileWatch : public QObject
{
    Q_OBJECT
  public:
    SettingsFileWatch(std::function<bool()> readChanged, QObject* parent);
    // Watches `path` in place of what was watched; called again after every write, since a rename ends the
    // watch on the file itself.
    void watch(const QString& path);
    // Reads the file soon as if a notice had come: for a file not yet believed when the watch began.
    void noticed();

  private:
    void quietEnded();

    std::function<bool()> readChanged_;
    QString path_;
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* quiet_ = nullptr;
    int retryMilliseconds_ = int(settingsWatchFirstRetry.count());
};

} // namespace velmo
