#pragma once

#include "support/serial_queue.h"
#include "support/settings_file_reading.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>
#include <optional>

class QFileSystemWatcher;
class QTimer;

namespace velmo
{

// Why a write did not reach the settings file.
enum class UserDefaultsError { notWritable, unreadableFile };
QString message(UserDefaultsError error);
// Absent when the write reached the file.
using UserDefaultsStatus = std::optional<UserDefaultsError>;

// Key-value settings kept in one INI file, standing in for macOS's standard user defaults.
// Every value is stored as text, so a file edited by hand reads back the same way. Safe to use from any
// thread.
// Several windows and processes share the file. Reads answer from the last whole reading of it, read again
// when the file moved; a reading that is missing, empty or cut short after a whole one is believed only
// once it stays so (another program may be rewriting the file). Every write is a read-modify-write of the
// keys it names over the file as stored now, made only while this process holds the settings lock (the
// wait for it is bounded, then the write is refused), and written whole by the durable writer. A write
// that fails leaves nothing behind: this process's values are the file's again.
class UserDefaults : public QObject
{
    Q_OBJECT
  public:
    // The stored values as one read-modify-write sees them: read under the lock, changed in place, and
    // written to the file together when the edit ends.
    class Edit
    {
      public:
        bool contains(const QString& key) const { return values_.contains(key); }
        // Whether the values come from a whole file, or there is no file and never was one in this process
        // (a fresh start): false for a file that is empty, cut short, or gone since it was read whole, on
        // which nothing but the caller's own change may be written (no migration, default or clean-up).
        bool fromWholeFile() const { return wholeFile_; }
        std::optional<QString> string(const QString& key) const;
        std::optional<QByteArray> json(const QString& key) const;
        std::optional<qint64> integer(const QString& key) const;
        std::optional<bool> boolean(const QString& key) const;
        // The first of base, base-2, base-3, ... that is not stored, for copies that must not replace
        // an earlier one.
        QString unusedKey(const QString& base) const;
        void setString(const QString& key, const QString& text) { values_.insert(key, text); }
        void setJson(const QString& key, const QByteArray& utf8Json);
        void setBool(const QString& key, bool value);
        void remove(const QString& key) { values_.remove(key); }

      private:
        friend class UserDefaults;
        Edit(QMap<QString, QString>& values, bool wholeFile) : values_(values), wholeFile_(wholeFile) {}
        QMap<QString, QString>& values_;
        bool wholeFile_;
    };

    explicit UserDefaults(const QString& iniPath, QObject* parent = nullptr);
    // Writes what is still pending first.
    ~UserDefaults() override;

    // The process-wide instance. The registered application keeps it in the XDG config home; a program
    // without a registered BundleInfo starts on a private temporary file.
    static UserDefaults& standard();
    // Points the standard instance at another file (tests use a temporary file). References to
    // standard() stay valid.
    static void setStandardFile(const QString& iniPath);
    // The longest a write waits for the lock and for a file another program is rewriting to settle.
    static constexpr int lockWaitMilliseconds = 2000;
    // A value typed into a bound field is written once typing has paused this long.
    static constexpr int soonWriteDelayMilliseconds = 300;

    QString filePath() const;
    bool contains(const QString& key) const;
    QStringList allKeys() const;
    UserDefaultsStatus remove(const QString& key);

    // Absent when the key is missing or its text does not read as the asked type.
    std::optional<QString> string(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    std::optional<double> real(const QString& key) const;
    // JSON-valued keys hold the JSON text itself (UTF-8).
    std::optional<QByteArray> json(const QString& key) const;

    UserDefaultsStatus setString(const QString& key, const QString& value);
    UserDefaultsStatus setInteger(const QString& key, qint64 value);
    UserDefaultsStatus setBool(const QString& key, bool value);
    UserDefaultsStatus setReal(const QString& key, double value);
    UserDefaultsStatus setJson(const QString& key, const QByteArray& utf8Json);

    // One read-modify-write: `change` reads the values as stored now and changes only what it means to;
    // what it changed reaches the file before this returns (an edit that changes nothing writes nothing).
    // Values of this process still pending go out with it.
    UserDefaultsStatus edit(const std::function<void(Edit&)>& change);

    // For a field bound to a stored value: reads see `value` at once and changed(key) is told now, but the
    // file is written on a worker once typing has paused, so the caller never waits on the disk. The
    // outcome arrives as pendingWriteEnded.
    void setStringSoon(const QString& key, const QString& value);
    // Writes this object's pending values now, on the calling thread.
    UserDefaultsStatus writePending();
    // Every object's pending values, written before the process ends.
    static void writeEveryPending();

  signals:
    // Emitted when a key's stored text changed or the key went away: after a write of this object, and
    // when another object or process changed the file.
    void changed(const QString& key);
    // A write of values set with setStringSoon ended; on failure those values are dropped (reads give the
    // stored ones again, and changed(key) says so).
    void pendingWriteEnded(const QStringList& keys, velmo::UserDefaultsStatus status);

  private:
    struct Written {
        UserDefaultsStatus status;
        QStringList changedKeys;
        QStringList pendingKeys; // pending values this write took out
    };
    void open(const QString& iniPath);
    // With cacheMutex_ held: reads the file again if it moved since the reading believed.
    void refresh() const;
    std::optional<QString> effective(const QString& key) const;
    // With writeMutex_ held.
    Written write(const std::function<void(Edit&)>& change);
    UserDefaultsStatus writeLocked(const QString& path, const QMap<QString, QString>& pending,
                                   const std::function<void(Edit&)>& change);
    // With cacheMutex_ held: the keys whose text differs from what listeners were last told.
    QStringList takeChangedKeys();
    void announce(const QStringList& keys);
    void rearmWatch();
    void queuePendingWrite();
    void pendingWriteDone(const Written& written);
    // The settings file or its folder changed on disk; read after a short quiet period.
    void fileChanged();
    void readChangedFile();
    void watchFile();

    // Guards the cached reading, the pending values and what was announced; never held across a write.
    mutable std::mutex cacheMutex_;
    QString path_;
    mutable SettingsFileBelief belief_;
    QMap<QString, QString> pending_;   // set with setStringSoon, not yet written
    QMap<QString, QString> announced_; // every key's text as listeners last heard it
    // One write at a time in this process; the settings lock orders it with other processes.
    std::mutex writeMutex_;
    SerialQueue writer_{QStringLiteral("user defaults writer")};
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* quiet_ = nullptr; // gathers the watcher's notices before the file is read
    QTimer* soon_ = nullptr;  // the pause after the last pending value
};

} // namespace velmo
