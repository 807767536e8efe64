#pragma once

#include "support/user_defaults.h"

#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace velmo
{

// Where the sweeps look for this application's own stale temporary files.
struct StartupFolders {
    QString familyRoot; // the family folder (its "Settings" folder holds the snapshot writes)
    // The folder our temporary files are made in; absent: the system's, found by its sweep (a look at the
    // disk).
    std::optional<QString> temporaryFolder;
    QString logbookFile; // the logbook file (its folder holds its writes' temporaries; empty: none)
    // The application's own folders, named without a look at the disk.
    static StartupFolders standard();
    // The system's temporary folder, as TemporaryFiles::folder finds it (empty when there is none).
    static QString systemTemporaryFolder();
};

// The process-wide hooks into the toolkit, installed once as the chains support/ui/qt_hooks.cpp declares in
// order (later calls do nothing): the accessibility updates kept quiet out of sight and told once per turn,
// the accessibility interfaces (each read of a text noted, the Settings window told as a window, a press by
// the accessibility action taken as a click, bounded text fields), the input held during a paste and the
// times of the operator's input, the window manager's close, a paste over the accessibility bus read aside,
// the focus kept in view, copies as shown and the toolkit's own settings off the disk. Installed from here
// only, never from a widget.
void installProcessHooks();

// What the process sets up before its first window; main() and the window tests share it: the hooks above
// and the dialog-backed file panels. It reads, lists and waits on nothing: before the first window the
// settings file's read (UserDefaults::standard) is the process's one look at its own files.
void prepareApplication(UserDefaults& defaults = UserDefaults::standard());

// Once the first window shows: the removal of this application's own stale temporary files (by their exact
// names, in its own folders and in the log archives it recorded as being built), the logbook's and the
// settings' included. Each folder is listed on a thread of its own, never the window's, and what was found is
// removed on the queue of the writes that make such files (startStaleFileSweeps): the settings queue for the
// settings file, the family snapshot and the log archives, the logbook's queue for the logbook; the audio
// temporaries, which no queue writes, where they were listed. A quit stops the sweeps (finishApplication).
// `finished` (for tests) runs once every sweep has ended.
void sweepStaleFiles(UserDefaults& defaults = UserDefaults::standard(),
                     const StartupFolders& folders = StartupFolders::standard(),
                     std::function<void()> finished = {});

// How long the exit waits for left-over reads and computations, counted from the quit (beginProcessEnd, which
// tells every computation to stop): this bounds only a job that is slow to notice or hung on a disk, and a
// quit stays within a second.
inline constexpr std::chrono::milliseconds backgroundWorkGrace{500};

// What the process does after its windows and controllers are gone, before the application object: stops the
// sweeps (what they have not removed stays for the next start), waits for every write asked for, however long
// it takes, then for the reads and computations left until `grace` after the quit began, which are then cut
// off (they write nothing the operator asked for).
void finishApplication(std::chrono::milliseconds grace = backgroundWorkGrace);

} // namespace velmo
