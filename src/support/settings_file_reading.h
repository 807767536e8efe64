// Reading the settings file, and what this process believes it holds while other programs rewrite it.
#pragma once

#include <QMap>
#include <QString>
#include <chrono>
#include <optional>

namespace velmo
{

// Which file is there now: a rename, a rewrite in place or a touch each move some part of it.
struct SettingsFileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNanoseconds = 0;
    qint64 changedNanoseconds = 0;
    unsigned mode = 0;
    bool operator==(const SettingsFileIdentity&) const = default;
};
// Absent when the file is missing.
std::optional<SettingsFileIdentity> settingsFileIdentity(const QString& path);

// Above this the file is refused as unreadable (and so never replaced): no settings file of this program
// comes near it, and a reader must not spend seconds and memory on one that does.
inline constexpr qint64 settingsFileByteLimit = 2 * 1024 * 1024;

struct SettingsFileReading {
    std::optional<SettingsFileIdentity> identity; // absent: no file
    QMap<QString, QString> values;
    // Values in binary forms the program never reads, to be written back as they were stored.
    QMap<QString, QString> kept;
    // Ends in a line break, reads as INI, and did not change while it was read. An empty or missing file is
    // not whole: a program rewriting the file in place or an editor renaming it aside shows it that way.
    bool whole = false;
    bool wellFormed = true;
    // False (and so not well formed) for a file that is there but cannot be read: no regular file (a FIFO,
    // a device), above the size limit, or refused by the system.
    bool readable = true;
    // The file did not change while it was read.
    bool steady = false;
};
// Never blocks: a path that is no regular file is refused without waiting on it.
SettingsFileReading readSettingsFile(const QString& path);

// How long the file must have stood unchanged since another program or process changed it before it is
// taken as that program's finished write: read as it is, written over, or asked for the CAT lock. Judged from
// the file itself, so a newly started process judges it the same way; a file this program wrote last (see
// SettingsFileLock::recordWrite) needs no wait.
inline constexpr std::chrono::milliseconds settingsQuietInterval{1500};
// An empty file is believed, and written over, only once it has stood unchanged this long (judged by its
// modification time against the wall clock): long enough for a command that empties the file and then waits
// for a password. A file cut short (not ending in a line break, or no INI text) waits abandonedCutBound: no
// program pauses that long inside a line.
inline constexpr std::chrono::minutes abandonedRewriteBound{10};
inline constexpr std::chrono::seconds abandonedCutBound{60};
// How long the file has stood unchanged by its modification time; zero for a time in the future.
std::chrono::nanoseconds unchangedFor(const SettingsFileIdentity& identity,
                                      std::chrono::system_clock::time_point now);
// Whether `reading` (there, but empty or cut short, and readable) has stood unchanged past its bound.
bool abandonedRewrite(const SettingsFileReading& reading, std::chrono::system_clock::time_point now);
// Tests shorten both bounds; a zero or negative value restores them.
void setAbandonedRewriteBoundForTesting(std::chrono::milliseconds bound);
// Whether `identity` is the file `written` names (this program's own last write of it).
bool sameWrite(const std::optional<SettingsFileIdentity>& written, const SettingsFileIdentity& identity);

// The last reading this process believed. A whole reading is believed once the file has gone quiet (or this
// program wrote it last); an empty or cut one once it has stood so past its bound (abandonedRewrite); a
// missing one after a file that was there once it stays gone for `settleBound` (an editor's save renames the
// file aside); an unreadable one never. Until then the reading believed before stays, so another program's
// rewrite never reads as keys gone.
class SettingsFileBelief
{
  public:
    using Clock = std::chrono::steady_clock;
    using WallClock = std::chrono::system_clock;
    static constexpr std::chrono::milliseconds settleBound{2000};

    // Whether the file is still the one believed, so it need not be read.
    bool current(const std::optional<SettingsFileIdentity>& identity) const
    {
        return read_ && identity == identity_;
    }
    // False while the reading is not believed (the last one believed stays). `ownWrite`: the file this
    // program last wrote, as recorded beside the lock.
    bool offer(const SettingsFileReading& reading, Clock::time_point now, WallClock::time_point wallNow,
               const std::optional<SettingsFileIdentity>& ownWrite);
    // This process wrote `values` under the lock.
    void wrote(const QMap<QString, QString>& values, const std::optional<SettingsFileIdentity>& identity);
    // Forgets everything: the next reading is judged as a new process's first.
    void reset() { *this = SettingsFileBelief(); }

    const QMap<QString, QString>& values() const { return values_; }
    bool unsettled() const { return unsettled_; }
    // Whether this process ever believed a whole reading of the file (or wrote one), so a missing file
    // is no longer a fresh start.
    bool everWhole() const { return everWhole_; }
    // Whether the reading believed is of a file that is there but empty or cut short.
    bool cut() const { return identity_.has_value() && !whole_; }

  private:
    QMap<QString, QString> values_;
    std::optional<SettingsFileIdentity> identity_;
    bool read_ = false;
    bool whole_ = false;
    bool everWhole_ = false;
    bool unsettled_ = false;
    // The file as last seen, and since when this process has seen it so: a time stamp in the future
    // (another clock) still settles once the file stays unchanged.
    std::optional<SettingsFileIdentity> seen_;
    Clock::time_point seenSince_;
};

} // namespace velmo
