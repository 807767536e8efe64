#include "support/user_defaults.h"

#include "support/app_paths.h"
#include "support/bundle_info.h"

#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace velmo
{

namespace
{

QString defaultStandardPath()
{
    if (!BundleInfo::isRegistered())
        return AppPaths::processScratchFolder() + "/user-defaults.ini";
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/Velmo Varovoz/user-defaults.ini";
}

// A hand-edited value with an unquoted comma comes back from QSettings as a list.
QString storedText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(", ");
    return value.toString();
}

} // namespace

UserDefaults::UserDefaults(const QString& iniPath, QObject* parent) : QObject(parent)
{
    open(iniPath);
}

UserDefaults::~UserDefaults() = default;

UserDefaults& UserDefaults::standard()
{
    static UserDefaults* instance = new UserDefaults(defaultStandardPath());
    return *instance;
}

void UserDefaults::setStandardFile(const QString& iniPath)
{
    standard().open(iniPath);
}

void UserDefaults::open(const QString& iniPath)
{
    std::lock_guard lock(mutex_);
    if (settings_)
        settings_->sync();
    settings_ = std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
}

QString UserDefaults::filePath() const
{
    std::lock_guard lock(mutex_);
    return settings_->fileName();
}

bool UserDefaults::contains(const QString& key) const
{
    std::lock_guard lock(mutex_);
    return settings_->contains(key);
}

QStringList UserDefaults::allKeys() const
{
    std::lock_guard lock(mutex_);
    return settings_->allKeys();
}

void UserDefaults::remove(const QString& key)
{
    {
        std::lock_guard lock(mutex_);
        if (!settings_->contains(key))
            return;
        settings_->remove(key);
        settings_->sync();
    }
    emit changed(key);
}

std::optional<QString> UserDefaults::string(const QString& key) const
{
    std::lock_guard lock(mutex_);
    const QVariant value = settings_->value(key);
    if (!value.isValid())
        return std::nullopt;
    return storedText(value);
}

std::optional<qint64> UserDefaults::integer(const QString& key) const
{
    const auto text = string(key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->trimmed().toLongLong(&ok);
    if (ok)
        return value;
    // A real written under the key reads as its whole part, as the platform's defaults do.
    const double real = text->trimmed().toDouble(&ok);
    if (ok && real >= -9.2e18 && real <= 9.2e18)
        return static_cast<qint64>(real);
    return std::nullopt;
}

std::optional<bool> UserDefaults::boolean(const QString& key) const
{
    const auto text = string(key);
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed().toLower();
    if (t == "true" || t == "yes")
        return true;
    if (t == "false" || t == "no")
        return false;
    bool ok = false;
    const double number = t.toDouble(&ok);
    if (ok)
        return number != 0.0;
    return std::nullopt;
}

std::optional<double> UserDefaults::real(const QString& key) const
{
    const auto text = string(key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QByteArray> UserDefaults::json(const QString& key) const
{
    const auto text = string(key);
    if (!text)
        return std::nullopt;
    return text->toUtf8();
}

void UserDefaults::setString(const QString& key, const QString& value)
{
    write(key, value);
}

void UserDefaults::setInteger(const QString& key, qint64 value)
{
    write(key, QString::number(value));
}

void UserDefaults::setBool(const QString& key, bool value)
{
    write(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void UserDefaults::setReal(const QString& key, double value)
{
    write(key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

void UserDefaults::setJson(const QString& key, const QByteArray& utf8Json)
{
    write(key, QString::fromUtf8(utf8Json));
}

void UserDefaults::write(const QString& key, const QString& text)
{
    {
        std::lock_guard lock(mutex_);
        const QVariant old = settings_->value(key);
        if (old.isValid() && storedText(old) == text)
            return;
        settings_->setValue(key, text);
        settings_->sync();
    }
    emit changed(key);
}

} // namespace velmo
