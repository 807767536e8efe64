// The stored values as one read-modify-write of the settings file sees them.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

namespace velmo
{

// Every value is text; these read it as the asked type (absent when missing or not of that type).
std::optional<qint64> settingsInteger(const std::optional<QString>& text);
std::optional<bool> settingsBoolean(const std::optional<QString>& text);

// The values as stored now (read under the settings lock), changed in place; the user defaults write them to
// the file together when the edit ends.
class SettingsEdit
{
  public:
    // `wholeFile`: see fromWholeFile.
    SettingsEdit(QMap<QString, QString>& values, bool wholeFile) : values_(values), wholeFile_(wholeFile) {}

    bool contains(const QString& key) const { return values_.contains(key); }
    // Whether the values come from a whole file, or there is no file and never was one in this process
    // (a fresh start): false for a file that is empty, cut short, or gone since it was read whole, on
    // which nothing but the caller's own change may be written (no migration, default or clean-up).
    bool fromWholeFile() const { return wholeFile_; }
    std::optional<QString> string(const QString& key) const;
    std::optional<QByteArray> json(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const { return settingsInteger(string(key)); }
    std::optional<bool> boolean(const QString& key) const { return settingsBoolean(string(key)); }
    // The first of base, base-2, base-3, ... that is not stored, for copies that must not replace
    // an earlier one.
    QString unusedKey(const QString& base) const;
    void setString(const QString& key, const QString& text) { values_.insert(key, text); }
    void setJson(const QString& key, const QByteArray& utf8Json);
    void setBool(const QString& key, bool value);
    void remove(const QString& key) { values_.remove(key); }

  private:
    QMap<QString, QString>& values_;
    bool wholeFile_;
};

} // namespace velmo
