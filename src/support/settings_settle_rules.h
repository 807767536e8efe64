// When a reading of the settings file is believed: the one rule the write (under the lock), the file watch
// and the check of the file as stored now all ask, with every bound it uses.
#pragma once

#include <QtGlobal>
#include <chrono>

namespace velmo
{

struct SettingsFileReading;

// Above this the file is refused as unreadable (and so never replaced): no settings file of this program
// comes near it, and a reader must not spend seconds and memory on one that does.
inline constexpr qint64 settingsFileByteLimit = 2 * 1024 * 1024;
// How long the file must have stood unchanged since another program or process changed it before it is
// taken as that program's finished write. A file this program wrote last (as recorded beside the lock)
// needs no wait.
inline constexpr std::chrono::milliseconds settingsQuietInterval{1500};
// An empty file is believed only once it has stood unchanged this long: long enough for a command that
// empties the file and then waits for a password.
inline constexpr std::chrono::minutes abandonedRewriteBound{10};
// A file cut short (not ending in a line break, or no INI text): no program pauses that long inside a line.
inline constexpr std::chrono::seconds abandonedCutBound{60};
// A missing file after one that was believed: an editor's save renames the file aside for a moment.
inline constexpr std::chrono::milliseconds settingsGoneBound{2000};
// The longest any reading waits to be believed: a file emptied just now.
inline constexpr std::chrono::milliseconds settingsLongestSettle = abandonedRewriteBound;

// A write's bounded wait for the settings lock and for a file another program is writing to settle. The wait
// for the file always covers one quiet interval after the lock was had, plus a margin.
inline constexpr std::chrono::milliseconds settingsLockWait{2000};
inline constexpr std::chrono::milliseconds settingsSettleMargin{200};
// How often a wait for a file not yet believed looks at it again.
inline constexpr std::chrono::milliseconds settingsSettleRetry{50};
// The file watch: a rewrite comes as a burst of notices, read once they pause this long; a file not yet
// believed is looked at again, less often the longer it stays so, but never so rarely that a file gone quiet
// is believed much later than the quiet interval.
inline constexpr std::chrono::milliseconds settingsNoticeQuiet{20};
inline constexpr std::chrono::milliseconds settingsWatchFirstRetry{50};
inline constexpr std::chrono::milliseconds settingsWatchLongestRetry{400};
// The watch also looks at the file this often with no notice, for what no notice tells (a network folder
// another machine wrote, a link above the folder moved); a look that finds the file unchanged reads nothing.
inline constexpr std::chrono::milliseconds settingsWatchLook{3000};

// What a reading is to this process. Every verdict but `believed` and `unreadable` is another program's
// change under way as far as this process can tell.
enum class SettingsReadingVerdict {
    believed,
    changing,   // changed, or changing while read, less than a quiet interval ago
    emptied,    // empty, not yet past abandonedRewriteBound
    cut,        // cut short or no INI text, not yet past abandonedCutBound
    gone,       // missing after a file that was believed, not yet past settingsGoneBound
    unreadable, // there but cannot be read: never believed
};

// The judge. `seenFor`: how long this process has seen the file as it reads now (zero at first sight; for a
// missing file, how long it has seen it missing). The file's own modification time counts only up to the
// wall clock: a time in the future is judged by this process's sight alone. `ownWrite`: the file is the one
// this program's writer last recorded. `fileExpected`: a missing file may be one renamed aside (the reading
// believed last was of a file that was there, or the asker acts on what the file holds); else a missing file
// is a fresh start.
SettingsReadingVerdict judgeSettingsReading(const SettingsFileReading& reading,
                                            std::chrono::nanoseconds seenFor,
                                            std::chrono::system_clock::time_point wallNow, bool ownWrite,
                                            bool fileExpected);

// Tests shorten the empty and cut bounds; a zero or negative value restores them.
void setAbandonedRewriteBoundForTesting(std::chrono::milliseconds bound);

} // namespace velmo
