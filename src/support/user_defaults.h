#pragma once

#include "support/settings_edit.h"
#include "support/settings_file_reading.h"
#include "support/settings_pending_changes.h"
#include "support/stored_read.h"
#include "support/stored_text.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

namespace velmo
{

class SettingsFileLock;
class SettingsFileWatch;

// Why a write did not reach the settings file, each only where it is the true cause:
// notWritable: the file (or its folder) cannot be written: permissions, a read-only file system;
// diskFull: the file system has no room left for the file (or none for this user);
// writeRecordUnusable: the write record and lock beside the file ("<file>.write-lock") is a link, no regular
//   file, a second name of another file (a hard link), or one this process may not write, so no write of
//   the file can be made safely;
// unreadableFile: the file there cannot be read, or holds text that is no INI, so it is not replaced;
// rewriteUnderWay: another program or process is changing the file: it holds the lock past the bound, or the
//   file is not yet believed (changed just now, emptied, cut short or gone, within the bounds of
//   settings_settle_rules.h);
// tooLarge: the file would pass settingsFileByteLimit, which every reader refuses.
enum class UserDefaultsError {
    notWritable,
    unreadableFile,
    rewriteUnderWay,
    tooLarge,
    writeRecordUnusable,
    diskFull
};
QString message(UserDefaultsError error);
// Absent when the write reached the file.
using UserDefaultsStatus = std::optional<UserDefaultsError>;

// What the reading of the file is to this process. settling: another program is changing the file, or it
// was emptied, cut short or went missing just now (believed at the latest settingsLongestSettle after it
// last changed); unreadable: the file there cannot be read (permissions, no regular file, over the limit).
enum class SettingsReadingState { settled, settling, unreadable };

// Key-value settings kept in one INI file, standing in for macOS's standard user defaults.
// Every value is stored as text, so a file edited by hand reads back the same way. Safe to use from any
// thread.
// Several windows and processes share the file. Reads answer from the last reading believed, read again
// when the file moved: on the window's thread (the object's own, where the watch was set) from memory only,
// the watch reading the file on its own thread and telling changes there; another program's change is
// believed once the file has gone quiet, an empty or cut one once it has stood so past its bound
// (SettingsFileBelief). A write is: the settings lock (bounded wait) → the file as stored now, once believed
// → the change applied → a durable write (never past the readers' limit) → the changed keys announced. A
// write that fails leaves nothing behind: this process's values are the file's again.
class UserDefaults : public QObject
{
    Q_OBJECT
  public:
    using Edit = SettingsEdit;
    using Change = std::function<void(Edit&)>;

    explicit UserDefaults(const QString& iniPath, QObject* parent = nullptr);
    // Lets the settings queue run what was asked of it, then writes what is still pending.
    ~UserDefaults() override;

    // The process-wide instance. The registered application keeps it in the XDG config home; a program
    // without a registered BundleInfo starts on a private temporary file.
    static UserDefaults& standard();
    // Points the standard instance at another file (tests use a temporary file). References to
    // standard() stay valid.
    static void setStandardFile(const QString& iniPath);
    // The longest a write waits for the lock and for a file another program is rewriting to settle.
    static constexpr int lockWaitMilliseconds = int(settingsLockWait.count());

    QString filePath() const;
    bool contains(const QString& key) const;
    UserDefaultsStatus remove(const QString& key);

    // Absent when the key is missing or its text does not read as the asked type.
    std::optional<QString> string(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    // JSON-valued keys hold the JSON text itself (UTF-8).
    std::optional<QByteArray> json(const QString& key) const;
    // False while the file as it reads now is not yet believed (another program's change not yet quiet, a
    // file empty, cut short or gone not yet past its bound, a file that cannot be read): the values read are
    // then the last ones believed, or none in a process that believed none. readingSettledChanged says when
    // this changes.
    bool readingSettled() const;
    // Why the reading is not settled, as the same rule finds; settled exactly when readingSettled() is.
    SettingsReadingState readingState() const;
    // How much the values read are the file's: not read (no reading believed yet, the values are none),
    // as last read (a newer reading not yet believed, or a file that cannot be read), or current.
    StoredRead storedRead() const;
    // Whether the reading believed is whole, or of no file at all (a fresh start): not of a file that reads
    // as empty or cut short, which another program may still be rewriting.
    bool readingWhole() const;
    // The values as stored at this moment, from a reading made now that the one rule believes (over this
    // process's sight of the file, as every read and write of it is judged): a file another program is
    // writing is waited for until `deadline`, unless a whole reading of it satisfies `enoughUnquiet`. Absent
    // when it was not believed by then, cannot be read, or holds text that is no INI. A missing file holds no
    // values once this process has seen it missing for settingsGoneBound (an editor's save renames it aside),
    // also in a process that never saw a file there. The reading is not taken as the one believed.
    std::optional<QMap<QString, QString>>
    readStoredNow(std::chrono::steady_clock::time_point deadline,
                  const std::function<bool(const QMap<QString, QString>&)>& enoughUnquiet = {}) const;

    UserDefaultsStatus setString(const QString& key, const QString& value);
    UserDefaultsStatus setInteger(const QString& key, qint64 value);
    UserDefaultsStatus setBool(const QString& key, bool value);
    UserDefaultsStatus setJson(const QString& key, const QByteArray& utf8Json);

    // One read-modify-write: `change` reads the values as stored now and changes only what it means to;
    // what it changed reaches the file before this returns (an edit that changes nothing writes nothing).
    // Values of this process still pending go out with it. A refused write still runs `change`, over the
    // values as last read (so what the caller reports of it is whole), and keeps nothing of it.
    UserDefaultsStatus edit(const Change& change);

    // For a field bound to a stored value: reads see `change` applied at once and changed(key) is told now
    // for each key it moves; a worker writes it once typing has paused, in one edit with every other
    // pending change, so the caller never waits on the disk. A later change of the same `name` replaces
    // it. The outcome arrives as pendingWriteEnded(name...). While another program is rewriting the file
    // the change stays pending and the write is tried again.
    void editSoon(const QString& name, Change change);
    // The one way a field typed into reaches the file: each of `typed` (a text and its field's limit) is
    // judged by the one rule of a stored text first, and `change` is kept only when all keep it; else the
    // first fault, and nothing is kept.
    struct Typed {
        QString text;
        FieldLimit limit;
    };
    StoredText::Fault editTypedSoon(const QString& name, const QList<Typed>& typed, Change change);
    // editSoon named by the key.
    void setStringSoon(const QString& key, const QString& value);
    // A field's text stored as typed, under the one rule (editTypedSoon).
    StoredText::Fault setTypedStringSoon(const QString& key, const QString& value, FieldLimit limit);
    // A field's text as stored, cut as its field cuts what it is given (FieldLimit::fitted): an earlier build
    // may have stored more, and what the field shows is what the program uses.
    std::optional<QString> typedString(const QString& key, FieldLimit limit) const;
    // Every object's pending values, written before the process ends.
    static void writeEveryPending();
    // The temporaries killed writes of the file left beside it (a write clears them under the lock; a start
    // that never writes sweeps them): the file's temporaries found by their names alone (no lock), then of
    // those found, every one while no write of this program holds the lock, else those untouched for
    // staleFileAge. Waits on no other holder.
    QStringList temporaries() const;
    void removeLeftoverTemporaries(const QStringList& found) const;
    void removeLeftoverTemporaries() const { removeLeftoverTemporaries(temporaries()); }

  signals:
    // Emitted when a key's stored text changed or the key went away: after a write of this object, and
    // when another object or process changed the file.
    void changed(const QString& key);
    // A write of pending changes ended (their names); on failure those changes are dropped (reads give the
    // stored values again, and changed(key) says so).
    void pendingWriteEnded(const QStringList& names, velmo::UserDefaultsStatus status);
    // readingSettled() changed, as the file watch or a write found (told after the keys that moved).
    void readingSettledChanged(bool settled);

  private:
    struct Written {
        UserDefaultsStatus status;
        QStringList changedKeys;
        QStringList pendingNames; // pending changes this write took out
        bool retry = false;       // pending changes stay: another program is rewriting the file
        QString flushFolderOf;    // the file renamed into place, whose folder is flushed last
    };
    void open(const QString& iniPath);
    UserDefaultsStatus writePending();
    // With no lock held: reads the file again if it moved since the reading believed, and offers the reading
    // unless one started later (or a write) was taken meanwhile.
    void refreshFromDisk() const;
    // Before a read of the values: the disk is asked, but for the thread that owns the watch, which answers
    // from memory (the watch keeps it current).
    void refreshForRead() const;
    bool readsFromMemory() const;
    QMap<QString, QString> effectiveValues() const;
    std::optional<QString> effective(const QString& key) const;
    // With writeMutex_ held: the write's rule, step by step.
    Written write(const Change& change);
    // With the settings lock held: the lock, the file as stored now, the change over it, the durable write.
    Written writeLocked(const QString& path, const PendingSettingsChanges& pending, const Change& change);
    struct ReadForWrite {
        SettingsFileReading reading;
        bool fromWholeFile = false; // see Edit::fromWholeFile
    };
    std::variant<ReadForWrite, UserDefaultsError>
    readForWrite(const QString& path, const SettingsFileLock& fileLock,
                 std::chrono::steady_clock::time_point deadline);
    Written writeDurably(const QString& path, const SettingsFileLock& fileLock,
                         const SettingsFileReading& reading, const QMap<QString, QString>& values);
    // The write's end outside the mutex: the folder's flush, then what listeners are told.
    UserDefaultsStatus finish(const Written& written);
    // With cacheMutex_ held: the keys whose text differs from what listeners were last told.
    QStringList takeChangedKeys();
    // With cacheMutex_ held: readingSettled() when it differs from what listeners were last told.
    std::optional<bool> takeSettledChange();
    void announce(const QStringList& keys, std::optional<bool> settled);
    void rearmWatch();
    void writeOnWorker();
    // On the watch's thread: the watch saw the file change; answers whether it has settled.
    bool readChangedFile();

    // Guards the cached reading, the pending changes and what was announced; never held across a write.
    mutable std::mutex cacheMutex_;
    QString path_;
    mutable SettingsFileBelief belief_;
    // Readings are numbered as they start; one is taken only if none started after it (or a write) was.
    mutable quint64 readingsStarted_ = 0;
    mutable quint64 beliefTaken_ = 0;
    PendingSettingsChanges pending_;
    QMap<QString, QString> announced_; // every key's text as listeners last heard it
    bool settledTold_ = true;
    // One write at a time in this process; the settings lock orders it with other processes.
    std::mutex writeMutex_;
    PendingSettingsWriter* soon_ = nullptr;
    std::unique_ptr<SettingsFileWatch> watch_;
};

} // namespace velmo
