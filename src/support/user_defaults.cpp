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

QString message(UserDefaultsError error)
{
    switch (error) {
    case UserDefaultsError::unreadableFile:
        return QStringLiteral("The settings file could not be read, so it was not replaced.");
    case UserDefaultsError::notWritable:
        break;
    }
    return QStringLiteral("The settings file could not be written.");
}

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
    failed_ = false;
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

QString UserDefaults::unusedKey(const QString& base) const
{
    std::lock_guard lock(mutex_);
    QString key = base;
    for (int n = 2; settings_->contains(key); ++n)
        key = base + '-' + QString::number(n);
    return key;
}

UserDefaultsStatus UserDefaults::remove(const QString& key)
{
    UserDefaultsStatus status;
    {
        std::lock_guard lock(mutex_);
        if (!settings_->contains(key))
            return std::nullopt;
        prepareWrite();
        settings_->remove(key);
        status = commit();
    }
    emit changed(key);
    return status;
}

void UserDefaults::prepareWrite()
{
    // A settings object keeps its first error for good; after a failure a fresh one over the same file
    // (unsaved values live on in Qt's shared cache) lets this write be judged on its own.
    if (!failed_)
        return;
    failed_ = false;
    // Made before the old one goes, so the shared cache and its unsaved values stay alive.
    auto fresh = std::make_unique<QSettings>(settings_->fileName(), QSettings::IniFormat);
    settings_ = std::move(fresh);
}

UserDefaultsStatus UserDefaults::commit()
{
    settings_->sync();
    const QSettings::Status status = settings_->status();
    if (status == QSettings::NoError)
        return std::nullopt;
    failed_ = true;
    return status == QSettings::FormatError ? UserDefaultsError::unreadableFile
                                            : UserDefaultsError::notWritable;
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
    // A real written under the key reads as its whole part, as macOS's defaults do.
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

UserDefaultsStatus UserDefaults::setString(const QString& key, const QString& value)
{
    return write(key, value);
}

UserDefaultsStatus UserDefaults::setInteger(const QString& key, qint64 value)
{
    return write(key, QString::number(value));
}

UserDefaultsStatus UserDefaults::setBool(const QString& key, bool value)
{
    return write(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

UserDefaultsStatus UserDefaults::setReal(const QString& key, double value)
{
    return write(key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

UserDefaultsStatus UserDefaults::setJson(const QString& key, const QByteArray& utf8Json)
{
    return write(key, QString::fromUtf8(utf8Json));
}

UserDefaultsStatus UserDefaults::write(const QString& key, const QString& text)
{
    UserDefaultsStatus status;
    {
        std::lock_guard lock(mutex_);
        prepareWrite();
        const QVariant old = settings_->value(key);
        // Unchanged text is still flushed: an earlier write of it may not have reached the file.
        if (old.isValid() && storedText(old) == text)
            return commit();
        settings_->setValue(key, text);
        status = commit();
    }
    emit changed(key);
    return status;
}

} // namespace velmo
