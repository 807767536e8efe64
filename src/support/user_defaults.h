#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QFileSystemWatcher;
class QSettings;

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
// Several windows and processes share the file: every read answers from the file as it is now (read
// again whenever it changed), and every write is a read-modify-write of the keys it names, done under a
// lock other processes take too, so no write puts back an older copy of a key it did not change.
// A write that cannot reach the file (full disk, unwritable folder) still holds for this process, so the
// session goes on with it, and returns the failure so the caller can say that it will not outlast the run.
class UserDefaults : public QObject
{
    Q_OBJECT
  public:
    // The stored values as one read-modify-write sees them: read under the lock, changed in place, and
    // written to the file together when the edit ends.
    class Edit
    {
      public:
        bool contains(const QString& key) const;
        std::optional<QString> string(const QString& key) const;
        std::optional<QByteArray> json(const QString& key) const;
        std::optional<qint64> integer(const QString& key) const;
        std::optional<bool> boolean(const QString& key) const;
        // The first of base, base-2, base-3, ... that is not stored, for copies that must not replace
        // an earlier one.
        QString unusedKey(const QString& base) const;
        void setString(const QString& key, const QString& text);
        void setJson(const QString& key, const QByteArray& utf8Json);
        void setBool(const QString& key, bool value);
        void remove(const QString& key);

      private:
        friend class UserDefaults;
        explicit Edit(QSettings& settings) : settings_(settings) {}
        QSettings& settings_;
    };

    explicit UserDefaults(const QString& iniPath, QObject* parent = nullptr);
    ~UserDefaults() override;

    // The process-wide instance. The registered application keeps it in the XDG config home; a program
    // without a registered BundleInfo starts on a private temporary file.
    static UserDefaults& standard();
    // Points the standard instance at another file (tests use a temporary file). References to
    // standard() stay valid.
    static void setStandardFile(const QString& iniPath);
    // The longest a write waits for another process's write to end before it goes ahead alone.
    static constexpr int lockWaitMilliseconds = 2000;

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
    // what it wrote reaches the file at once. Every write above is one of these.
    UserDefaultsStatus edit(const std::function<void(Edit&)>& change);

  signals:
    // Emitted when a key's stored text changed or the key went away: after a write of this object, and
    // when another object or process changed the file.
    void changed(const QString& key);

  private:
    void open(const QString& iniPath);
    // With the mutex held: reads the file again if it changed since it was last read.
    void refresh() const;
    // Both called with the mutex held: before a write, and after it to flush to the file.
    void prepareWrite();
    UserDefaultsStatus commit();
    // With the mutex held: the keys whose text differs from what listeners were last told.
    QStringList takeChangedKeys();
    void announce(const QStringList& keys);
    // The settings file or its folder changed on disk.
    void fileChanged();
    void watchFile();

    mutable std::mutex mutex_;
    std::unique_ptr<QSettings> settings_;
    bool failed_ = false;              // the last write did not reach the file
    QMap<QString, QString> announced_; // every key's text as listeners last heard it
    QFileSystemWatcher* watcher_ = nullptr;
};

} // namespace velmo
