#include "support/user_defaults.h"

#include "support/app_paths.h"
#include "support/bundle_info.h"
#include "support/durable_files.h"
#include "support/ini_text.h"
#include "support/settings_file_lock.h"
#include "support/settings_file_watch.h"
#include "support/settings_writes.h"
#include "support/stale_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <set>
#include <sys/statvfs.h>
#include <thread>
#include <variant>

namespace velmo
{

namespace
{

using Clock = std::chrono::steady_clock;

constexpr auto settleRetry = settingsSettleRetry;

// A lock file that could not be made where the file system has less room than `bytes` and a block is told
// as a full disk, the cause the operator can act on (the write itself tells its own error); the folder
// nearest the file that exists is asked, since a full disk may have kept it from being made.
bool lacksRoomFor(const QString& path, qint64 bytes)
{
    QFileInfo folder(QFileInfo(path).absolutePath());
    while (!folder.exists() && !folder.isRoot())
        folder.setFile(folder.absolutePath());
    struct statvfs room {
    };
    if (::statvfs(QFile::encodeName(folder.absoluteFilePath()).constData(), &room) != 0)
        return false;
    const auto available = static_cast<unsigned long long>(room.f_bavail) * room.f_frsize;
    return available < static_cast<unsigned long long>(bytes) + room.f_frsize;
}

QString defaultStandardPath()
{
    if (!BundleInfo::isRegistered())
        return AppPaths::processScratchFolder() + "/user-defaults.ini";
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/Velmo Varovoz/user-defaults.ini";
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
    case UserDefaultsError::rewriteUnderWay:
        return QStringLiteral("Another program is rewriting the settings file, so it was not replaced.");
    case UserDefaultsError::tooLarge:
        return QStringLiteral(
            "The settings would make the settings file larger than it may be, so it was not "
            "replaced.");
    case UserDefaultsError::writeRecordUnusable:
        return QStringLiteral(
            "The write record beside the settings file (its name ending in “.write-lock”) is a link, a "
            "second name of another file (a hard link), or not a file this program may write, so the "
            "settings file was not replaced.");
    case UserDefaultsError::diskFull:
        return QStringLiteral("The disk is full, so the settings file was not replaced.");
    case UserDefaultsError::notWritable:
        break;
    }
    return QStringLiteral("The settings file could not be written.");
}

UserDefaults::UserDefaults(const QString& iniPath, QObject* parent)
    : QObject(parent), soon_(new PendingSettingsWriter([this] { writeOnWorker(); }, this))
{
    open(iniPath);
    const std::lock_guard lock(everyObjectMutex());
    everyObject().insert(this);
}

UserDefaults::~UserDefaults()
{
    // The watch's thread may be telling this object of a change: it ends first.
    watch_.reset();
    // Actions queued for the settings queue may still write through this object: they run first.
    settingsWriteQueue().waitForDone();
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

QStringList UserDefaults::temporaries() const
{
    const QFileInfo target(fileBehindLinks(filePath()));
    return filesNamed(target.absolutePath(), DurableFiles::temporaryNames(target.fileName()));
}

void UserDefaults::removeLeftoverTemporaries(const QStringList& found) const
{
    const QFileInfo target(fileBehindLinks(filePath()));
    velmo::removeLeftoverTemporaries(found, DurableFiles::temporaryNames(target.fileName()),
                                     [this] { return SettingsFileLock(filePath(), Clock::now()); });
}

void UserDefaults::open(const QString& iniPath)
{
    // What is pending belongs to the file it was typed for.
    writePending();
    {
        const std::lock_guard lock(cacheMutex_);
        path_ = iniPath;
        belief_.reset();
        beliefTaken_ = ++readingsStarted_;
    }
    // The first reading is made here, where the object is made (the start, before any window shows).
    refreshFromDisk();
    {
        const std::lock_guard lock(cacheMutex_);
        announced_ = effectiveValues();
        settledTold_ = !belief_.unsettled();
    }
    // Changes of other processes arrive through the file. The watch reads it on a thread of its own and tells
    // this thread, whose reads from then on answer from memory: the window's thread never waits on the disk.
    const QCoreApplication* application = QCoreApplication::instance();
    if (!application || application->thread() != thread())
        return;
    if (!watch_)
        watch_ = std::make_unique<SettingsFileWatch>([this] { return readChangedFile(); });
    // Read once more when the watch is set, so a change made before it is not missed; a file another program
    // is still writing is looked at until it is believed, and listeners told then.
    watch_->watch(iniPath);
}

bool UserDefaults::readChangedFile()
{
    refreshFromDisk();
    const std::lock_guard lock(cacheMutex_);
    const QStringList keys = takeChangedKeys();
    const std::optional<bool> settledChange = takeSettledChange();
    // Told on this object's thread, in the order the readings were taken (posted under the lock).
    if (!keys.isEmpty() || settledChange)
        QMetaObject::invokeMethod(
            this, [this, keys, settledChange] { announce(keys, settledChange); }, Qt::QueuedConnection);
    return !belief_.unsettled();
}

bool UserDefaults::readsFromMemory() const
{
    // Only this object's own thread writes watch_, so other threads never look at it.
    return QThread::currentThread() == thread() && watch_ != nullptr;
}

void UserDefaults::refreshForRead() const
{
    if (!readsFromMemory())
        refreshFromDisk();
}

void UserDefaults::refreshFromDisk() const
{
    QString path;
    quint64 started = 0;
    {
        const std::lock_guard lock(cacheMutex_);
        path = path_;
        started = ++readingsStarted_;
    }
    // The disk is asked with no lock held: a file that hangs holds up this thread alone, never a reader of
    // the values in memory.
    const std::optional<SettingsFileIdentity> identity = settingsFileIdentity(path);
    {
        const std::lock_guard lock(cacheMutex_);
        if (path != path_ || belief_.current(identity))
            return;
    }
    const SettingsFileReading reading = readSettingsFile(path);
    const std::optional<SettingsFileIdentity> ownWrite = lastOwnWrite(path);
    const std::lock_guard lock(cacheMutex_);
    // A reading started later (or a write) was taken meanwhile: it saw the file as new as this one or newer.
    if (path != path_ || started < beliefTaken_)
        return;
    belief_.offer(reading, Clock::now(), std::chrono::system_clock::now(), ownWrite);
    beliefTaken_ = started;
}

std::optional<bool> UserDefaults::takeSettledChange()
{
    const bool settled = !belief_.unsettled();
    if (settled == settledTold_)
        return std::nullopt;
    settledTold_ = settled;
    return settled;
}

QMap<QString, QString> UserDefaults::effectiveValues() const
{
    if (pending_.isEmpty())
        return belief_.values();
    QMap<QString, QString> values = belief_.values();
    pending_.applyTo(values);
    return values;
}

std::optional<QString> UserDefaults::effective(const QString& key) const
{
    if (pending_.isEmpty())
        return valueOf(belief_.values(), key);
    return valueOf(effectiveValues(), key);
}

QStringList UserDefaults::takeChangedKeys()
{
    QMap<QString, QString> now = effectiveValues();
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

void UserDefaults::announce(const QStringList& keys, std::optional<bool> settled)
{
    for (const QString& key : keys)
        emit changed(key);
    if (settled)
        emit readingSettledChanged(*settled);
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

bool UserDefaults::readingSettled() const
{
    refreshForRead();
    const std::lock_guard lock(cacheMutex_);
    return !belief_.unsettled();
}

StoredRead UserDefaults::storedRead() const
{
    refreshForRead();
    const std::lock_guard lock(cacheMutex_);
    if (!belief_.unsettled())
        return StoredRead::current;
    return belief_.believedAny() ? StoredRead::lastRead : StoredRead::notRead;
}

bool UserDefaults::readingWhole() const
{
    refreshForRead();
    const std::lock_guard lock(cacheMutex_);
    return !belief_.unsettled() && !belief_.cut();
}

SettingsReadingState UserDefaults::readingState() const
{
    refreshForRead();
    const std::lock_guard lock(cacheMutex_);
    switch (belief_.verdict()) {
    case SettingsReadingVerdict::believed:
        return SettingsReadingState::settled;
    case SettingsReadingVerdict::unreadable:
        return SettingsReadingState::unreadable;
    case SettingsReadingVerdict::changing:
    case SettingsReadingVerdict::emptied:
    case SettingsReadingVerdict::cut:
    case SettingsReadingVerdict::gone:
        break;
    }
    return SettingsReadingState::settling;
}

std::optional<QMap<QString, QString>>
UserDefaults::readStoredNow(Clock::time_point deadline,
                            const std::function<bool(const QMap<QString, QString>&)>& enoughUnquiet) const
{
    const QString path = filePath();
    for (;;) {
        const SettingsFileReading reading = readSettingsFile(path);
        const std::optional<SettingsFileIdentity> ownWrite = lastOwnWrite(path);
        SettingsReadingVerdict verdict = SettingsReadingVerdict::believed;
        {
            // Judged as every reading of this process is, over its one sight of the file; a missing file may
            // be an editor's save renamed aside, also in a process that never saw the file.
            const std::lock_guard lock(cacheMutex_);
            verdict = belief_.look(reading, Clock::now(), std::chrono::system_clock::now(), ownWrite, true);
        }
        // Text that does not read as INI answers nothing, as it is never written over.
        if (verdict == SettingsReadingVerdict::believed)
            return reading.wellFormed ? std::optional(reading.values) : std::nullopt;
        if (verdict == SettingsReadingVerdict::unreadable)
            return std::nullopt;
        if (verdict == SettingsReadingVerdict::changing && reading.whole && enoughUnquiet &&
            enoughUnquiet(reading.values))
            return reading.values;
        // The last look is at the deadline itself, so a wait as long as a bound ends believed.
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::min<Clock::duration>(settleRetry, deadline - now));
    }
}

UserDefaultsStatus UserDefaults::remove(const QString& key)
{
    return edit([&](Edit& values) { values.remove(key); });
}

std::variant<UserDefaults::ReadForWrite, UserDefaultsError>
UserDefaults::readForWrite(const QString& path, const SettingsFileLock& fileLock, Clock::time_point deadline)
{
    // The file as stored now, once the judge believes it (over this process's one sight of the file). Until
    // then it is another program's write under way, waited for within the bound; the wait covers one quiet
    // interval after the lock was had.
    deadline = std::max(deadline, Clock::now() + settingsQuietInterval + settingsSettleMargin);
    for (;;) {
        quint64 started = 0;
        {
            const std::lock_guard lock(cacheMutex_);
            started = ++readingsStarted_;
        }
        SettingsFileReading reading = readSettingsFile(path);
        bool freshStart = false;
        SettingsReadingVerdict verdict = SettingsReadingVerdict::believed;
        {
            // The file as the write finds it under the lock is taken whatever was read meanwhile.
            const std::lock_guard lock(cacheMutex_);
            freshStart = !belief_.everWhole();
            belief_.offer(reading, Clock::now(), std::chrono::system_clock::now(), fileLock.lastWrite());
            beliefTaken_ = std::max(beliefTaken_, started);
            verdict = belief_.verdict();
        }
        if (verdict == SettingsReadingVerdict::unreadable)
            return UserDefaultsError::unreadableFile;
        if (verdict == SettingsReadingVerdict::believed) {
            if (reading.whole)
                return ReadForWrite{std::move(reading), true};
            if (!reading.identity)
                return ReadForWrite{std::move(reading), freshStart};
            // Text that does not read as INI is not this program's to replace.
            if (!reading.wellFormed)
                return UserDefaultsError::unreadableFile;
            const bool empty = reading.identity->size == 0;
            return ReadForWrite{std::move(reading), freshStart && empty};
        }
        // Changing, emptied, cut or gone just now: as far as this process can tell, another program's write.
        if (Clock::now() + settleRetry > deadline)
            return UserDefaultsError::rewriteUnderWay;
        std::this_thread::sleep_for(settleRetry);
    }
}

UserDefaults::Written UserDefaults::writeLocked(const QString& path, const PendingSettingsChanges& pending,
                                                const Change& change)
{
    const auto refused = [&](UserDefaultsError error) {
        QMap<QString, QString> values;
        {
            const std::lock_guard lock(cacheMutex_);
            values = belief_.values();
        }
        pending.applyTo(values);
        Edit edit(values, false);
        if (change)
            change(edit);
        return Written{error, {}, {}, false, {}};
    };
    // The lock.
    const Clock::time_point deadline = Clock::now() + settingsLockWait;
    const SettingsFileLock fileLock(path, deadline);
    if (!fileLock.held()) {
        // Another holder's write still under way at the bound is a rewrite like another program's; a record
        // there that cannot be used is named as the cause; a lock file that cannot be made means the folder,
        // and so the file, cannot be written.
        return refused(fileLock.heldElsewhere()    ? UserDefaultsError::rewriteUnderWay
                       : fileLock.recordUnusable() ? UserDefaultsError::writeRecordUnusable
                       : lacksRoomFor(path, 0)     ? UserDefaultsError::diskFull
                                                   : UserDefaultsError::notWritable);
    }
    // The file as stored now.
    const auto read = readForWrite(path, fileLock, deadline);
    if (const auto* error = std::get_if<UserDefaultsError>(&read))
        return refused(*error);
    const SettingsFileReading& reading = std::get<ReadForWrite>(read).reading;
    // The change over it.
    QMap<QString, QString> values = reading.values;
    pending.applyTo(values);
    Edit edit(values, std::get<ReadForWrite>(read).fromWholeFile);
    if (change)
        change(edit);
    if (values == reading.values)
        return {};
    return writeDurably(path, fileLock, reading, values);
}

UserDefaults::Written UserDefaults::writeDurably(const QString& path, const SettingsFileLock& fileLock,
                                                 const SettingsFileReading& reading,
                                                 const QMap<QString, QString>& values)
{
    // A file already there keeps its permissions; a new one gets the umask's, as before.
    const bool existing = reading.identity.has_value();
    // Values in binary forms the program never reads go back as they were stored.
    const QByteArray bytes = IniText::write(values, reading.kept);
    // Every reader refuses a file past the limit: such a write would lose every setting to them.
    if (bytes.size() > settingsFileByteLimit)
        return {UserDefaultsError::tooLarge, {}, {}, false, {}};
    const QString target = fileBehindLinks(path);
    // Under the lock no other write of the file is under way: temporaries of it are a killed write's
    // leftovers.
    const QFileInfo targetInfo(target);
    removeStaleFiles(targetInfo.absolutePath(), DurableFiles::temporaryNames(targetInfo.fileName()),
                     std::chrono::seconds(0));
    // The disk's flush of the new file may take seconds: a file another program started rewriting meanwhile
    // is not replaced, and the write is refused as during any rewrite.
    bool changedMeanwhile = false;
    const auto unchanged = [&] {
        changedMeanwhile = settingsFileIdentity(path) != reading.identity;
        return !changedMeanwhile;
    };
    if (const auto failed = DurableFiles::writeAtomicallyUnflushed(
            target, bytes, existing ? reading.identity->mode : 0666, existing, unchanged))
        return {changedMeanwhile     ? UserDefaultsError::rewriteUnderWay
                : failed->diskFull() ? UserDefaultsError::diskFull
                                     : UserDefaultsError::notWritable,
                {},
                {},
                false,
                {}};
    const std::optional<SettingsFileIdentity> written = keepModificationTimeRising(
        path, existing ? std::optional(reading.identity->modifiedNanoseconds / 1'000'000) : std::nullopt);
    // Other processes of this program then know the file as this write's, with no quiet interval to wait.
    if (written)
        fileLock.recordWrite(*written);
    const std::lock_guard lock(cacheMutex_);
    belief_.wrote(values, written);
    beliefTaken_ = ++readingsStarted_;
    return {std::nullopt, {}, {}, false, target};
}

UserDefaults::Written UserDefaults::write(const Change& change)
{
    QString path;
    PendingSettingsChanges pending;
    {
        const std::lock_guard lock(cacheMutex_);
        path = path_;
        pending = pending_;
    }
    if (!change && pending.isEmpty())
        return {};
    Written written = writeLocked(path, pending, change);
    // A write that went through left the reading believed as written; only a refused one reads again.
    if (written.status)
        refreshFromDisk();
    const std::lock_guard lock(cacheMutex_);
    if (written.status == UserDefaultsError::rewriteUnderWay) {
        // Typed values wait for the other program's file, to go on top of it.
        written.retry = !pending.isEmpty();
    } else {
        // Written or not, the pending changes taken are done with: a failed write leaves nothing behind
        // that a later one could put back. A change made since stays pending.
        written.pendingNames = pending_.drop(pending);
    }
    written.changedKeys = takeChangedKeys();
    return written;
}

UserDefaultsStatus UserDefaults::finish(const Written& written)
{
    if (!written.flushFolderOf.isEmpty())
        DurableFiles::flushFolderAfterRename(written.flushFolderOf);
    if (written.retry)
        soon_->retry();
    rearmWatch();
    std::optional<bool> settled;
    {
        const std::lock_guard lock(cacheMutex_);
        settled = takeSettledChange();
    }
    announce(written.changedKeys, settled);
    if (!written.pendingNames.isEmpty())
        emit pendingWriteEnded(written.pendingNames, written.status);
    return written.status;
}

UserDefaultsStatus UserDefaults::edit(const Change& change)
{
    Written written;
    {
        const std::lock_guard lock(writeMutex_);
        written = write(change);
    }
    return finish(written);
}

void UserDefaults::rearmWatch()
{
    // The watch is made with the object and kept until it goes; it takes the request on its own thread.
    if (watch_)
        watch_->watch(filePath());
}

void UserDefaults::editSoon(const QString& name, Change change)
{
    QStringList keys;
    {
        const std::lock_guard lock(cacheMutex_);
        pending_.put(name, std::move(change));
        keys = takeChangedKeys();
    }
    soon_->schedule();
    announce(keys, std::nullopt);
}

void UserDefaults::setStringSoon(const QString& key, const QString& value)
{
    editSoon(key, [key, value](Edit& values) { values.setString(key, value); });
}

StoredText::Fault UserDefaults::editTypedSoon(const QString& name, const QList<Typed>& typed, Change change)
{
    for (const Typed& text : typed) {
        if (const StoredText::Fault fault = StoredText::fault(text.text, text.limit);
            fault != StoredText::Fault::none)
            return fault;
    }
    editSoon(name, std::move(change));
    return StoredText::Fault::none;
}

StoredText::Fault UserDefaults::setTypedStringSoon(const QString& key, const QString& value, FieldLimit limit)
{
    return editTypedSoon(key, {{value, limit}}, [key, value](Edit& values) { values.setString(key, value); });
}

std::optional<QString> UserDefaults::typedString(const QString& key, FieldLimit limit) const
{
    const std::optional<QString> stored = string(key);
    return stored ? std::optional<QString>(limit.fitted(*stored)) : std::nullopt;
}

void UserDefaults::writeOnWorker()
{
    Written written;
    {
        const std::lock_guard lock(writeMutex_);
        written = write({});
    }
    if (written.flushFolderOf.isEmpty() && written.pendingNames.isEmpty() && written.changedKeys.isEmpty() &&
        !written.retry)
        return;
    soon_->afterWrite([this, written]() mutable {
        if (!written.flushFolderOf.isEmpty())
            DurableFiles::flushFolderAfterRename(written.flushFolderOf);
        written.flushFolderOf.clear();
        // Told on this object's thread; dropped with the object if it is gone by then.
        QMetaObject::invokeMethod(
            this, [this, written] { finish(written); }, Qt::QueuedConnection);
    });
}

UserDefaultsStatus UserDefaults::writePending()
{
    soon_->waitForDone();
    {
        const std::lock_guard lock(cacheMutex_);
        if (pending_.isEmpty())
            return std::nullopt;
    }
    Written written;
    {
        const std::lock_guard lock(writeMutex_);
        written = write({});
    }
    if (!written.flushFolderOf.isEmpty())
        DurableFiles::flushFolderAfterRename(written.flushFolderOf);
    return written.status;
}

std::optional<QString> UserDefaults::string(const QString& key) const
{
    refreshForRead();
    const std::lock_guard lock(cacheMutex_);
    return effective(key);
}

std::optional<qint64> UserDefaults::integer(const QString& key) const
{
    return settingsInteger(string(key));
}

std::optional<bool> UserDefaults::boolean(const QString& key) const
{
    return settingsBoolean(string(key));
}

std::optional<QByteArray> UserDefaults::json(const QString& key) const
{
    const std::optional<QString> text = string(key);
    if (!text)
        return std::nullopt;
    return text->toUtf8();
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

UserDefaultsStatus UserDefaults::setJson(const QString& key, const QByteArray& utf8Json)
{
    return edit([&](Edit& values) { values.setJson(key, utf8Json); });
}

} // namespace velmo
