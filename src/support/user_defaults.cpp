#include "support/user_defaults.h"

#include "support/app_paths.h"
#include "support/bundle_info.h"
#include "support/settings_file_lock.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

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

std::optional<QString> storedText(const QSettings& settings, const QString& key)
{
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return std::nullopt;
    return storedText(value);
}

std::optional<qint64> integerFrom(const std::optional<QString>& text)
{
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

std::optional<QByteArray> jsonFrom(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return text->toUtf8();
}

std::optional<bool> booleanFrom(const std::optional<QString>& text)
{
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

QMap<QString, QString> everyText(const QSettings& settings)
{
    QMap<QString, QString> texts;
    for (const QString& key : settings.allKeys())
        texts.insert(key, storedText(settings.value(key)));
    return texts;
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

bool UserDefaults::Edit::contains(const QString& key) const
{
    return settings_.contains(key);
}

std::optional<QString> UserDefaults::Edit::string(const QString& key) const
{
    return storedText(settings_, key);
}

std::optional<QByteArray> UserDefaults::Edit::json(const QString& key) const
{
    return jsonFrom(string(key));
}

std::optional<qint64> UserDefaults::Edit::integer(const QString& key) const
{
    return integerFrom(string(key));
}

std::optional<bool> UserDefaults::Edit::boolean(const QString& key) const
{
    return booleanFrom(string(key));
}

QString UserDefaults::Edit::unusedKey(const QString& base) const
{
    QString key = base;
    for (int n = 2; settings_.contains(key); ++n)
        key = base + '-' + QString::number(n);
    return key;
}

void UserDefaults::Edit::setString(const QString& key, const QString& text)
{
    if (storedText(settings_, key) != text)
        settings_.setValue(key, text);
}

void UserDefaults::Edit::setJson(const QString& key, const QByteArray& utf8Json)
{
    setString(key, QString::fromUtf8(utf8Json));
}

void UserDefaults::Edit::setBool(const QString& key, bool value)
{
    setString(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void UserDefaults::Edit::remove(const QString& key)
{
    if (settings_.contains(key))
        settings_.remove(key);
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
    {
        std::lock_guard lock(mutex_);
        if (settings_)
            settings_->sync();
        settings_ = std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
        failed_ = false;
        announced_ = everyText(*settings_);
    }
    // Changes of other processes arrive through the file; the watcher needs this thread's event loop.
    delete watcher_;
    watcher_ = nullptr;
    const QCoreApplication* application = QCoreApplication::instance();
    if (!application || application->thread() != thread())
        return;
    watcher_ = new QFileSystemWatcher(this);
    // A write replaces the file by rename, which ends a watch on the file itself: the folder's watch sees
    // the new one arrive.
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &UserDefaults::fileChanged);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &UserDefaults::fileChanged);
    watchFile();
}

void UserDefaults::watchFile()
{
    if (!watcher_)
        return;
    const QFileInfo file(filePath());
    QString folder = file.absolutePath();
    // Before the first write the folder may not exist yet: watch the nearest one that does, to see it come.
    while (!QFileInfo(folder).isDir() && QFileInfo(folder).absolutePath() != folder)
        folder = QFileInfo(folder).absolutePath();
    const QStringList watched = watcher_->directories();
    for (const QString& old : watched) {
        if (old != folder)
            watcher_->removePath(old);
    }
    QStringList paths;
    if (!watched.contains(folder))
        paths << folder;
    if (file.exists() && !watcher_->files().contains(file.absoluteFilePath()))
        paths << file.absoluteFilePath();
    if (!paths.isEmpty())
        watcher_->addPaths(paths);
}

void UserDefaults::fileChanged()
{
    watchFile();
    QStringList keys;
    {
        std::lock_guard lock(mutex_);
        refresh();
        keys = takeChangedKeys();
    }
    announce(keys);
}

void UserDefaults::refresh() const
{
    // A write that did not reach the file is still waiting in the settings object; syncing now would be a
    // write, which only writers do.
    if (!failed_)
        settings_->sync(); // reads the file again only when its size or modification time moved
}

QStringList UserDefaults::takeChangedKeys()
{
    const QMap<QString, QString> now = everyText(*settings_);
    QStringList keys;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const auto before = announced_.constFind(it.key());
        if (before == announced_.cend() || *before != it.value())
            keys << it.key();
    }
    for (auto it = announced_.cbegin(); it != announced_.cend(); ++it) {
        if (!now.contains(it.key()))
            keys << it.key();
    }
    announced_ = now;
    return keys;
}

void UserDefaults::announce(const QStringList& keys)
{
    for (const QString& key : keys)
        emit changed(key);
}

QString UserDefaults::filePath() const
{
    std::lock_guard lock(mutex_);
    return settings_->fileName();
}

bool UserDefaults::contains(const QString& key) const
{
    std::lock_guard lock(mutex_);
    refresh();
    return settings_->contains(key);
}

QStringList UserDefaults::allKeys() const
{
    std::lock_guard lock(mutex_);
    refresh();
    return settings_->allKeys();
}

UserDefaultsStatus UserDefaults::remove(const QString& key)
{
    return edit([&](Edit& values) { values.remove(key); });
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

UserDefaultsStatus UserDefaults::edit(const std::function<void(Edit&)>& change)
{
    UserDefaultsStatus status;
    QStringList keys;
    {
        std::lock_guard lock(mutex_);
        const QString path = settings_->fileName();
        const SettingsFileLock fileLock(path, std::chrono::milliseconds(lockWaitMilliseconds));
        prepareWrite();
        // Unsaved values of an earlier failure go out with this write, on top of the file as it is now.
        settings_->sync();
        const std::optional<qint64> replaced = modifiedMilliseconds(path);
        Edit values(*settings_);
        change(values);
        // Unchanged text is still flushed: an earlier write of it may not have reached the file.
        status = commit();
        if (!status)
            keepModificationTimeRising(path, replaced);
        keys = takeChangedKeys();
    }
    // The watcher belongs to this object's thread; a write from another thread re-arms it there.
    if (QThread::currentThread() == thread())
        watchFile();
    else
        QMetaObject::invokeMethod(this, &UserDefaults::watchFile, Qt::QueuedConnection);
    announce(keys);
    return status;
}

std::optional<QString> UserDefaults::string(const QString& key) const
{
    std::lock_guard lock(mutex_);
    refresh();
    return storedText(*settings_, key);
}

std::optional<qint64> UserDefaults::integer(const QString& key) const
{
    return integerFrom(string(key));
}

std::optional<bool> UserDefaults::boolean(const QString& key) const
{
    return booleanFrom(string(key));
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
    return jsonFrom(string(key));
}

UserDefaultsStatus UserDefaults::setString(const QString& key, const QString& value)
{
    return edit([&](Edit& values) { values.setString(key, value); });
}

UserDefaultsStatus UserDefaults::setInteger(const QString& key, qint64 value)
{
    return setString(key, QString::number(value));
}

UserDefaultsStatus UserDefaults::setBool(const QString& key, bool value)
{
    return edit([&](Edit& values) { values.setBool(key, value); });
}

UserDefaultsStatus UserDefaults::setReal(const QString& key, double value)
{
    return setString(key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

UserDefaultsStatus UserDefaults::setJson(const QString& key, const QByteArray& utf8Json)
{
    return edit([&](Edit& values) { values.setJson(key, utf8Json); });
}

} // namespace velmo
