// Reading the settings file, and what this process believes it holds while other programs rewrite it.
#pragma once

#include "support/settings_settle_rules.h"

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

// Whether `identity` is the file `written` names (this program's own last write of it).
bool sameWrite(const std::optional<SettingsFileIdentity>& written, const SettingsFileIdentity& identity);

// The last reading this process believed, and this process's sight of the file: which file it saw last and
// since when. Every reading offered is judged by judgeSettingsReading over that one sight (the reads, the
// watch, the write under the lock and the check of the file as stored now all offer theirs here). Until a
// reading is believed the one believed before stays, so another program's rewrite never reads as keys gone.
class SettingsFileBelief
{
  public:
    using Clock = std::chrono::steady_clock;
    using WallClock = std::chrono::system_clock;
    static constexpr std::chrono::milliseconds settleBound = settingsGoneBound;

    // Whether the file is still the one believed and settled, so it need not be read.
    bool current(const std::optional<SettingsFileIdentity>& identity) const
    {
        return read_ && !unsettled_ && identity == identity_;
    }
    // The judge's word on `reading` over this process's sight of the file (which it moves on), without
    // believing it. `fileExpected`: a missing file counts as one renamed aside, also when no file was
    // believed before (the check of the file as stored now, which acts on what it holds).
    SettingsReadingVerdict look(const SettingsFileReading& reading, Clock::time_point now,
                                WallClock::time_point wallNow,
                                const std::optional<SettingsFileIdentity>& ownWrite, bool fileExpected);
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
    // Whether any reading was believed (or written): until then the values are none, not the file's.
    bool believedAny() const { return read_; }
    // The judge's word on the reading offered last.
    SettingsReadingVerdict verdict() const { return verdict_; }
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
    SettingsReadingVerdict verdict_ = SettingsReadingVerdict::believed;
    // The file as last seen (absent: missing), and since when this process has seen it so.
    bool looked_ = false;
    std::optional<SettingsFileIdentity> seen_;
    Clock::time_point seenSince_;
};

} // namespace velmo
