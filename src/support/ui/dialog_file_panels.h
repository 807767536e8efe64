#pragma once

#include "support/file_panels.h"

#include <QKeySequence>
#include <QList>
#include <QPointer>

#include <functional>

class QWidget;

namespace velmo
{

class UserDefaults;

// Qt's dialog saves its own history, view and last folder through QSettings as it goes, on the window's
// thread, and that write syncs the disk. From now on the toolkit's user settings point where nothing can be
// written, so the dialog's write fails at once. Once per process; the application's start-up calls it.
void keepToolkitSettingsOffDisk();

// The application's file panels: the toolkit's file dialog, window-modal over the window of the control
// pressed (FilePanelRequest::control, else the requesting widget's) and opened without a nested event loop.
// The toolkit's own dialog is used rather than the desktop's so the panel behaves the same on every desktop
// and under a virtual display. Like macOS's panels, a panel opens where the operator last chose a file, in
// any panel and across launches (the folder is kept in the user defaults), else in the home folder; never in
// the folder the program happened to be started from. The panel never waits on a disk the program can look
// at for it: its start folder and the path chosen in it are looked at off the window's thread, within half a
// second, and its folder reader is never waited for as it goes. A window asks one question at a time, as a
// window with a sheet does; each window asks its own. A press that reaches a control behind its window's
// panel (the accessibility action does) brings that panel forward: a press of the control that opened it is
// that same question, answered by it; any other waits its turn and opens its panel over the window once that
// one is answered. A question whose window is gone asks over a main window shown (the active one first); with
// no window of the program shown (it is quitting) it is answered with nothing.
class DialogFilePanels : public FilePanels
{
  public:
    explicit DialogFilePanels(UserDefaults& defaults);

    void open(const FilePanelRequest& request, QObject* context, Completion done) override;
    void save(const FilePanelRequest& request, QObject* context, Completion done) override;

    // The suffix a save panel adds to a typed name without one: that of the first filter's first pattern
    // ("JSON (*.json)" gives "json"); none when that pattern is no plain "*.ext".
    static QString defaultSuffix(const QStringList& nameFilters);

    // A panel takes the program's window keys, as every window of the program does: `quitKeys` run `quit`,
    // `closeKeys` close the panel (it takes Escape itself). Set once by the application object.
    static void takeWindowKeys(const QList<QKeySequence>& quitKeys, const QList<QKeySequence>& closeKeys,
                               std::function<void()> quit);
    // Closes the panels asking over `window` (all of them when null) as their window closes or the program
    // quits: each is answered with nothing, and so is every question waiting on one. A window manager's close
    // of a window its panel blocks does this first, so the window closes.
    static void closePanelsOver(QWidget* window);

    // The user-defaults key of the folder of the file chosen last.
    static const QString lastFolderKey;

  private:
    QPointer<UserDefaults> defaults_;
};

} // namespace velmo
