#pragma once

#include "support/user_defaults.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace velmo
{

class MainWindow;

// The application object: writes the start record once per process and opens the windows. Holds no
// state of its own; every window keeps its own.
class ReruvIvevedaApp
{
  public:
    explicit ReruvIvevedaApp(UserDefaults& defaults = UserDefaults::standard());

    // The start record's caller keys, compact JSON.
    static QByteArray applicationStartRecord();

    // A new main window of the window group; it deletes itself when closed.
    MainWindow* openWindow();
    // The Settings window: one per process, raised when already open. Escape and the platform's close keys
    // close it; it then gives the keyboard back to the window of `opener` (the last to open it).
    QWidget* showSettings(QWidget* opener = nullptr);
    // The whole program's quit (Quit in the File menu, its keys in any window, a file panel's included, a
    // termination signal): the file panels asking close as cancelled ones do, every window closes as its own
    // close would, then the event loop ends; the process end waits for the writes under way.
    static void quit();

  private:
    UserDefaults& defaults_;
    QPointer<QWidget> settings_;
    // Shared with the Settings window's last handler, which may run after this object went.
    std::shared_ptr<QPointer<QWidget>> settingsOpener_ = std::make_shared<QPointer<QWidget>>();
};

} // namespace velmo
