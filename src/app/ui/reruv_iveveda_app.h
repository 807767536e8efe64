#pragma once

#include "support/user_defaults.h"

#include <QByteArray>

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

  private:
    UserDefaults& defaults_;
};

} // namespace velmo
