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

struct SettingsFileReading {
    std::optional<SettingsFileIdentity> identity; // absent: no file
    QMap<QString, QString> values;
    // Values in binary forms the program never reads, to be written back as they were stored.
    QMap<QString, QString> kept;
    // Ends in a line break, reads as INI, and did not change while it was read. An empty or missing file is
    // not whole: a program rewriting the file in place or an editor renaming it aside shows it that way.
    bool whole = false;
    bool wellFormed = true;
};
SettingsFileReading readSettingsFile(const QString& path);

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

  private:
    QMap<QString, QString> values_;
    std::optional<SettingsFileIdentity> identity_;
    bool read_ = false;
    bool whole_ = false;
    bool everWhole_ = false;
    std::optional<Clock::time_point> unsettledSince_;
};

} // namespace velmo
