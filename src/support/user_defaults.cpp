#include "support/user_defaults.h"

#include "support/app_paths.h"
#include "support/bundle_info.h"
#include "support/durable_files.h"
#include "support/ini_text.h"
#include "support/settings_file_lock.h"
#include "support/stale_files.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocale>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <set>
#include <thread>

namespace velmo
{

namespace
{

using Clock = std::chrono::steady_clock;

// A rewrite by another program settles within this; its notices come in bursts.
constexpr int quietMilliseconds = 20;
constexpr auto settleRetry = std::chrono::milliseconds(50);

QString defaultStandardPath()
{
    if (!BundleInfo::isRegistered())
        return AppPaths::processScratchFolder() + "/user-defaults.ini";
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/Velmo Varovoz/user-defaults.ini";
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

std::optional<QString> valueOf(const QMap<QString, QString>& values, const QString& key)
{
    const auto found = values.constFind(key);
    if (found == values.cend())
        return std::nullopt;
    return *found;
}

// Where a write of the settings file goes: a file kept behind links (one or a chain) is replaced where they
// lead, as QSettings wrote it, since a rename onto the link itself would put a copy in its place.
QString fileBehindLinks(const QString& path)
{
    QFileInfo file(path);
    for (int depth = 0; depth < 128 && file.isSymLink(); ++depth)
        file.setFile(file.symLinkTarget());
    return file.isSymLink() ? path : file.filePath();
}

// Every live object, so the process end can write what is still pending.
std::mutex& everyObjectMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::set<UserDefaults*>& everyObject()
{
    static std::set<UserDefaults*> objects;
    return objects;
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

std::optional<QString> UserDefaults::Edit::string(const QString& key) const
{
    return valueOf(values_, key);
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
    for (int n = 2; values_.contains(key); ++n)
        key = base + '-' + QString::number(n);
    return key;
}

void UserDefaults::Edit::setJson(const QString& key, const QByteArray& utf8Json)
{
    // QString::fromUtf8 would drop a U+FEFF that starts the text; the value is kept as given.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    setString(key, decoder.decode(utf8Json));
}

void UserDefaults::Edit::setBool(const QString& key, bool value)
{
    setString(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

UserDefaults::UserDefaults(const QString& iniPath, QObject* parent) : QObject(parent)
{
    open(iniPath);
    const std::lock_guard lock(everyObjectMutex());
    everyObject().insert(this);
}

UserDefaults::~UserDefaults()
{
    {
        const std::lock_guard lock(everyObjectMutex());
        everyObject().erase(this);
    }
    writePending();
}

UserDefaults& UserDefaults::standard()
{
    static UserDefaults* instance = new UserDefaults(defaultStandardPath());
    return *instance;
}

void UserDefaults::setStandardFile(const QString& iniPath)
{
    standard().open(iniPath);
}

void UserDefaults::writeEveryPending()
{
    const std::lock_guard lock(everyObjectMutex());
    for (UserDefaults* defaults : everyObject())
        defaults->writePending();
}

void UserDefaults::open(const QString& iniPath)
{
    // What is pending belongs to the file it was typed for.
    writePending();
    {
        const std::lock_guard lock(cacheMutex_);
        path_ = iniPath;
        belief_.reset();
        refresh();
        announced_ = belief_.values();
    }
    // Changes of other processes arrive through the file; the watcher and the timers need this thread's
    // event loop.
    delete watcher_;
    watcher_ = nullptr;
    const QCoreApplication* application = QCoreApplication::instance();
    if (!application || application->thread() != thread())
        return;
    if (!quiet_) {
        quiet_ = new QTimer(this);
        quiet_->setSingleShot(true);
        connect(quiet_, &QTimer::timeout, this, &UserDefaults::readChangedFile);
        soon_ = new QTimer(this);
        soon_->setSingleShot(true);
        soon_->setInterval(soonWriteDelayMilliseconds);
        connect(soon_, &QTimer::timeout, this, &UserDefaults::queuePendingWrite);
    }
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
    if (!quiet_->isActive())
        quiet_->start(quietMilliseconds);
}

void UserDefaults::readChangedFile()
{
    watchFile();
    QStringList keys;
    bool unsettled = false;
    {
        const std::lock_guard lock(cacheMutex_);
        refresh();
        unsettled = belief_.unsettled();
        keys = takeChangedKeys();
    }
    // A file another program is rewriting is read again until it settles; until then nothing is told.
    if (unsettled)
        quiet_->start(int(settleRetry.count()));
    announce(keys);
}

void UserDefaults::refresh() const
{
    if (belief_.current(settingsFileIdentity(path_)))
        return;
    belief_.offer(readSettingsFile(path_), Clock::now());
}

std::optional<QString> UserDefaults::effective(const QString& key) const
{
    if (const auto pending = valueOf(pending_, key))
        return pending;
    return valueOf(belief_.values(), key);
}

QStringList UserDefaults::takeChangedKeys()
{
    QMap<QString, QString> now = belief_.values();
    now.insert(pending_);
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
    announced_ = std::move(now);
    return keys;
}

void UserDefaults::announce(const QStringList& keys)
{
    for (const QString& key : keys)
        emit changed(key);
}

QString UserDefaults::filePath() const
{
    const std::lock_guard lock(cacheMutex_);
    return path_;
}

bool UserDefaults::contains(const QString& key) const
{
    return string(key).has_value();
}

QStringList UserDefaults::allKeys() const
{
    const std::lock_guard lock(cacheMutex_);
    refresh();
    QMap<QString, QString> values = belief_.values();
    values.insert(pending_);
    return values.keys();
}

UserDefaultsStatus UserDefaults::remove(const QString& key)
{
    return edit([&](Edit& values) { values.remove(key); });
}

UserDefaultsStatus UserDefaults::writeLocked(const QString& path, const QMap<QString, QString>& pending,
                                             const std::function<void(Edit&)>& change)
{
    // A refused write still runs `change`, over the values as last read, so what a caller reports of it is
    // whole; nothing of it is kept.
    const auto refused = [&](UserDefaultsError error) {
        QMap<QString, QString> values;
        {
            const std::lock_guard lock(cacheMutex_);
            values = belief_.values();
        }
        values.insert(pending);
        Edit edit(values, false);
        if (change)
            change(edit);
        return error;
    };
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(lockWaitMilliseconds);
    const SettingsFileLock fileLock(path, deadline);
    if (!fileLock.held())
        return refused(UserDefaultsError::notWritable);
    // The file as stored now, once it is whole: a program rewriting it is waited for within the bound.
    SettingsFileReading reading;
    bool freshStart = false;
    for (;;) {
        reading = readSettingsFile(path);
        bool believed = false;
        {
            const std::lock_guard lock(cacheMutex_);
            freshStart = !belief_.everWhole() && !reading.identity;
            believed = belief_.offer(reading, Clock::now());
        }
        if (believed)
            break;
        if (Clock::now() + settleRetry > deadline)
            return refused(UserDefaultsError::unreadableFile);
        std::this_thread::sleep_for(settleRetry);
    }
    // Text that does not read as INI is not this program's to replace.
    if (!reading.wellFormed)
        return refused(UserDefaultsError::unreadableFile);
    QMap<QString, QString> values = reading.values;
    values.insert(pending);
    Edit edit(values, reading.whole || freshStart);
    if (change)
        change(edit);
    if (values == reading.values)
        return std::nullopt;
    // A file already there keeps its permissions; a new one gets the umask's, as before.
    const bool existing = reading.identity.has_value();
    // Values in binary forms the program never reads go back as they were stored.
    const QByteArray bytes = IniText::write(values, reading.kept);
    const QString target = fileBehindLinks(path);
    // Under the lock no other write of the file is under way: temporaries of it are a killed write's
    // leftovers.
    const QFileInfo targetInfo(target);
    removeStaleFiles(targetInfo.absolutePath(), DurableFiles::temporaryNames(targetInfo.fileName()),
                     std::chrono::seconds(0));
    if (DurableFiles::writeAtomically(target, bytes, existing ? reading.identity->mode : 0666, existing))
        return UserDefaultsError::notWritable;
    const std::optional<SettingsFileIdentity> written = keepModificationTimeRising(
        path, existing ? std::optional(reading.identity->modifiedNanoseconds / 1'000'000) : std::nullopt);
    const std::lock_guard lock(cacheMutex_);
    belief_.wrote(values, written);
    return std::nullopt;
}

UserDefaults::Written UserDefaults::write(const std::function<void(Edit&)>& change)
{
    QString path;
    QMap<QString, QString> pending;
    {
        const std::lock_guard lock(cacheMutex_);
        path = path_;
        pending = pending_;
    }
    Written written;
    if (!change && pending.isEmpty())
        return written;
    written.status = writeLocked(path, pending, change);
    const std::lock_guard lock(cacheMutex_);
    // Written or not, the pending values taken are done with: a failed write leaves nothing behind that a
    // later one could put back. A value typed since stays pending.
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        const auto now = pending_.constFind(it.key());
        if (now != pending_.cend() && *now == it.value()) {
            pending_.erase(now);
            written.pendingKeys << it.key();
        }
    }
    // A write that went through left the reading believed as written; only a refused one reads again.
    if (written.status)
        refresh();
    written.changedKeys = takeChangedKeys();
    return written;
}

UserDefaultsStatus UserDefaults::edit(const std::function<void(Edit&)>& change)
{
    Written written;
    {
        const std::lock_guard lock(writeMutex_);
        written = write(change);
    }
    rearmWatch();
    announce(written.changedKeys);
    if (!written.pendingKeys.isEmpty())
        emit pendingWriteEnded(written.pendingKeys, written.status);
    return written.status;
}

void UserDefaults::rearmWatch()
{
    // The watcher belongs to this object's thread; a write from another thread re-arms it there.
    if (QThread::currentThread() == thread())
        watchFile();
    else
        QMetaObject::invokeMethod(this, &UserDefaults::watchFile, Qt::QueuedConnection);
}

void UserDefaults::setStringSoon(const QString& key, const QString& value)
{
    QStringList keys;
    {
        const std::lock_guard lock(cacheMutex_);
        pending_.insert(key, value);
        keys = takeChangedKeys();
    }
    if (soon_ && QThread::currentThread() == thread())
        soon_->start();
    else if (soon_)
        QMetaObject::invokeMethod(soon_, qOverload<>(&QTimer::start), Qt::QueuedConnection);
    else
        queuePendingWrite();
    announce(keys);
}

void UserDefaults::queuePendingWrite()
{
    writer_.async([this] {
        Written written;
        {
            const std::lock_guard lock(writeMutex_);
            written = write({});
        }
        if (written.pendingKeys.isEmpty() && written.changedKeys.isEmpty())
            return;
        // Told on this object's thread; dropped with the object if it is gone by then.
        QMetaObject::invokeMethod(
            this, [this, written] { pendingWriteDone(written); }, Qt::QueuedConnection);
    });
}

void UserDefaults::pendingWriteDone(const Written& written)
{
    watchFile();
    announce(written.changedKeys);
    if (!written.pendingKeys.isEmpty())
        emit pendingWriteEnded(written.pendingKeys, written.status);
}

UserDefaultsStatus UserDefaults::writePending()
{
    writer_.waitForDone();
    {
        const std::lock_guard lock(cacheMutex_);
        if (pending_.isEmpty())
            return std::nullopt;
    }
    const std::lock_guard lock(writeMutex_);
    return write({}).status;
}

std::optional<QString> UserDefaults::string(const QString& key) const
{
    const std::lock_guard lock(cacheMutex_);
    refresh();
    return effective(key);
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
