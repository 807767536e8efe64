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

// A file left empty or cut short this long (judged by its change time against the wall clock) is no rewrite
// under way any more: no program pauses that long inside one, so it is taken as it is.
inline constexpr std::chrono::seconds abandonedRewriteBound{30};
// Whether `reading` (not whole, but readable) has stood unchanged past the bound.
bool abandonedRewrite(const SettingsFileReading& reading, std::chrono::system_clock::time_point now);
// Tests shorten the bound; a zero or negative value restores it.
void setAbandonedRewriteBoundForTesting(std::chrono::milliseconds bound);

// The last reading this process believed. A reading that is not whole after a whole one (or an empty file
// on the first reading) is believed only when it stays so for `settleBound` (the file was really emptied or
// cut), so a rewrite by another program never reads as every key gone.
class SettingsFileBelief
{
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds settleBound{2000};

    // Whether the file is still the one believed, so it need not be read.
    bool current(const std::optional<SettingsFileIdentity>& identity) const
    {
        return read_ && identity == identity_;
    }
    // False while the reading is not believed (the last whole reading stays).
    bool offer(const SettingsFileReading& reading, Clock::time_point now);
    // This process wrote `values` under the lock.
    void wrote(const QMap<QString, QString>& values, const std::optional<SettingsFileIdentity>& identity);
    // Forgets everything: the next reading is believed whatever it is.
    void reset() { *this = SettingsFileBelief(); }

    const QMap<QString, QString>& values() const { return values_; }
    bool unsettled() const { return unsettledSince_.has_value(); }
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
    std::optional<Clock::time_point> unsettledSince_;
};

} // namespace velmo
