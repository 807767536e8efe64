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

// Key-value settings kept in one INI file, standing in for the platform's standard user defaults.
// Every value is stored as text, so a file edited by hand reads back the same way. Writes reach the
// file at once. Safe to use from any thread.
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
    void remove(const QString& key);

    // Absent when the key is missing or its text does not read as the asked type.
    std::optional<QString> string(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    std::optional<double> real(const QString& key) const;
    // JSON-valued keys hold the JSON text itself (UTF-8).
    std::optional<QByteArray> json(const QString& key) const;

    void setString(const QString& key, const QString& value);
    void setInteger(const QString& key, qint64 value);
    void setBool(const QString& key, bool value);
    void setReal(const QString& key, double value);
    void setJson(const QString& key, const QByteArray& utf8Json);

  signals:
    // Emitted after a write that changed the stored text, or a removal of a present key.
    void changed(const QString& key);

  private:
    void open(const QString& iniPath);
    void write(const QString& key, const QString& text);

    mutable std::mutex mutex_;
    std::unique_ptr<QSettings> settings_;
};

} // namespace velmo
