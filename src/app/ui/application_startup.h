#pragma once

#include "support/user_defaults.h"

#include <QString>
#include <chrono>

namespace velmo
{

// Where the start-up looks for this application's own stale temporary files.
struct StartupFolders {
    QString familyRoot;      // the family folder (its "Settings" folder holds the snapshot writes)
    QString temporaryFolder; // the folder our temporary files are made in (empty when there is none)
    QString logbookFile;     // the logbook file (its folder holds its writes' temporaries; empty: none)
    static StartupFolders standard();
};

// The process-wide hooks into the toolkit, each installed once (later calls do nothing): every focus move
// scrolls the control it lands on into view (`keepFocusInView`), text fields' accessibility interfaces are
// bounded (`installBoundedTextAccessibility`), what is copied is the text as shown, without isolation marks
// (`keepCopiesAsShown`), the Settings window is told to assistive technology as a window
// (`OrluneSettingsView::installWindowRole`), and the toolkit's own settings never touch the disk
// (`keepToolkitSettingsOffDisk`). Installed from here only, never from a widget.
void installProcessHooks();

// What the process sets up before its first window; main() and the start-up test share it: the hooks
// above, the dialog-backed file panels, and the removal of this application's own stale temporary files
// (by their exact names, in its own folders and in the log archives it recorded as being built), the
// logbook's and the settings' included.
void prepareApplication(UserDefaults& defaults = UserDefaults::standard(),
                        const StartupFolders& folders = StartupFolders::standard());

// How long the exit waits for left-over background work: owners cancel theirs as they go away, so this
// bounds only a job that is slow to notice, and a quit stays prompt.
inline constexpr std::chrono::milliseconds backgroundWorkGrace{3000};

// What the process does after its windows and controllers are gone, before the application object: waits
// for the background work that is left, so none of it is cut off mid-step.
void finishApplication(std::chrono::milliseconds grace = backgroundWorkGrace);

} // namespace velmo
