#pragma once

#include "support/file_panels.h"

#include <QPointer>

namespace velmo
{

class UserDefaults;

// Qt's dialog saves its own history, view and last folder through QSettings as it goes, on the window's
// thread, and that write syncs the disk. From now on the toolkit's user settings point where nothing can be
// written, so the dialog's write fails at once. Once per process; the application's start-up calls it.
void keepToolkitSettingsOffDisk();

// The application's file panels: the toolkit's file dialog, window-modal over the requesting page's
// window and opened without a nested event loop. The toolkit's own dialog is used rather than the desktop's
// so the panel behaves the same on every desktop and under a virtual display.
// Like macOS's panels, a panel opens where the operator last chose a file, in any panel and across
// launches (the folder is kept in the user defaults), else in the home folder; never in the folder the
// program happened to be started from.
class DialogFilePanels : public FilePanels
{
  public:
    explicit DialogFilePanels(UserDefaults& defaults);

    void open(const FilePanelRequest& request, QObject* context, Completion done) override;
    void save(const FilePanelRequest& request, QObject* context, Completion done) override;

    // The folder a panel starts in: the request's own, else that of the file chosen last, while it
    // exists, else the home folder.
    QString startFolder(const FilePanelRequest& request) const;

    // The suffix a save panel adds to a typed name without one: that of the first filter's first pattern
    // ("JSON (*.json)" gives "json"); none when that pattern is no plain "*.ext".
    static QString defaultSuffix(const QStringList& nameFilters);

    // The user-defaults key of the folder of the file chosen last.
    static const QString lastFolderKey;

  private:
    void show(bool save, const FilePanelRequest& request, QObject* context, Completion done);

    QPointer<UserDefaults> defaults_;
};

} // namespace velmo
