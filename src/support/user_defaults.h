#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>

class QSettings;

namespace velmo
{

// Why a write did not reach the settings file.
enum class UserDefaultsError { notWritable, unreadableFile };
QString message(UserDefaultsError error);
// Absent when the write reached the file.
using UserDefaultsStatus = std::optional<UserDefaultsError>;

// Key-value settings kept in one INI file, standing in for macOS's standard user defaults.
// Every value is stored as text, so a file edited by hand reads back the same way. Writes reach the
// file at once. Safe to use from any thread.
// A write that cannot reach the file (full disk, unwritable folder) still holds for this process, so the
// session goes on with it, and returns the failure so the caller can say that it will not outlast the run.
class UserDefaults : public QObject
{
    Q_OBJECT
  public:
    explicit UserDefaults(const QString& iniPath, QObject* parent = nullptr);
    ~UserDefaults() override;

    // The process-wide instance. The registered application keeps it in the XDG config home; a program
    // without a registered BundleInfo starts on a private temporary file.
    static UserDefaults& standard();
    // Points the standard instance at another file (tests use a temporary file). References to
    // standard() stay valid.
    static void setStandardFile(const QString& iniPath);

    QString filePath() const;
    bool contains(const QString& key) const;
    QStringList allKeys() const;
    // The first of base, base-2, base-3, ... that is not stored, for copies that must not replace
    // an earlier one.
    QString unusedKey(const QString& base) const;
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

  signals:
    // Emitted after a write that changed the stored text, or a removal of a present key.
    void changed(const QString& key);

  private:
    void open(const QString& iniPath);
    UserDefaultsStatus write(const QString& key, const QString& text);
    // Both called with the mutex held: before a write, and after it to flush to the file.
    void prepareWrite();
    UserDefaultsStatus commit();

    mutable std::mutex mutex_;
    std::unique_ptr<QSettings> settings_;
    bool failed_ = false; // the last write did not reach the file
};

} // namespace velmo
