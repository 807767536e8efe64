// Notices of another process's write of the settings file.
#pragma once

#include "support/settings_settle_rules.h"

#include <QString>
#include <QThread>
#include <functional>

namespace velmo
{

// Watches the settings file and its folder (the nearest existing one before the first write) and, once the
// notices have been quiet briefly (every notice starts that wait again), calls `readChanged`; while that
// answers that the file has not settled (another program is writing it) it is called again a little later.
// Everything it does with the disk (the watch itself, the looks at the folder, `readChanged`) runs on a
// thread of its own, so a file or folder that hangs never holds up the thread that made it; the calls below
// may come from any thread and only ask.
class SettingsFileWatch
{
  public:
    explicit SettingsFileWatch(std::function<bool()> readChanged);
    // Waits for a look under way to end.
    ~SettingsFileWatch();
    SettingsFileWatch(const SettingsFileWatch&) = delete;
    SettingsFileWatch& operator=(const SettingsFileWatch&) = delete;

    // Watches `path` in place of what was watched, and reads it once the watch is set (a change just before
    // would go unseen otherwise); asked again after every write, since a rename ends the watch on the file.
    void watch(const QString& path);
    // Reads the file soon as if a notice had come: for a file not yet believed when the watch began.
    void noticed();

  private:
    class Watcher;
    QThread thread_;
    Watcher* watcher_ = nullptr;
};

} // namespace velmo
