#include "support/durable_files.h"

#include "support/stale_files.h"
#include "support/system_error_text.h"
#include "support/temporary_files.h"
#include "support/uuid.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace velmo::DurableFiles
{

namespace
{

Q_LOGGING_CATEGORY(durableFilesLog, "velmo.files")

std::atomic<FolderSync> replacedFolderSync{nullptr};

QString errorText(int posixError)
{
    return qt_error_string(posixError);
}

bool syncFile(const QByteArray& name, int& error)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    error = synced ? 0 : errno;
    ::close(fd);
    return synced;
}

// The temporaries of the writes under way, for a signal handler to remove: fixed slots of plain bytes,
// claimed and let go through their state alone, so the handler reads them without a lock.
enum SlotState { slotFree, slotFilling, slotReady, slotRemoving };
struct InFlightSlot {
    std::atomic<int> state{slotFree};
    char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free);
InFlightSlot inFlight[64];

// Lists one temporary for the time of its write. With every slot taken (64 writes at once) it goes unlisted:
// the sweeps by name still find it.
class TemporaryInFlight
{
  public:
    explicit TemporaryInFlight(const QByteArray& path)
    {
        if (path.size() >= PATH_MAX)
            return;
        for (InFlightSlot& slot : inFlight) {
            int expected = slotFree;
            if (!slot.state.compare_exchange_strong(expected, slotFilling))
                continue;
            std::memcpy(slot.path, path.constData(), size_t(path.size()) + 1);
            slot.state.store(slotReady);
            slot_ = &slot;
            return;
        }
    }
    ~TemporaryInFlight()
    {
        if (!slot_)
            return;
        // A handler removing it on another thread is done in a moment.
        for (int expected = slotReady; !slot_->state.compare_exchange_weak(expected, slotFree);
             expected = slotReady)
            std::this_thread::yield();
    }
    TemporaryInFlight(const TemporaryInFlight&) = delete;
    TemporaryInFlight& operator=(const TemporaryInFlight&) = delete;

  private:
    InFlightSlot* slot_ = nullptr;
};

QString nameTag(const QString& fileName)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(fileName.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
}

} // namespace

QString temporaryPathFor(const QString& path)
{
    const QFileInfo target(path);
    const QString name = u'.' + temporaryPrefix + nameTag(target.fileName()) + u'-' + newUUIDText();
    return target.dir().filePath(name);
}

QRegularExpression temporaryNames(const QString& fileName)
{
    return QRegularExpression(QStringLiteral("^(?:\\.%1%2-%4|%3\\.tmp-%4)$")
                                  .arg(QRegularExpression::escape(temporaryPrefix), nameTag(fileName),
                                       QRegularExpression::escape(fileName), uuidNamePattern));
}

QRegularExpression anyTemporaryNames()
{
    return QRegularExpression(QStringLiteral("^\\.%1[0-9a-f]{8}-%2$")
                                  .arg(QRegularExpression::escape(temporaryPrefix), uuidNamePattern));
}

bool syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Once the rename has happened the file holds the new bytes: a failed flush of the folder only puts their
// survival of a power cut right now in doubt, so it is logged and the write counts as done.
void flushFolderAfterRename(const QString& path)
{
    const FolderSync replaced = replacedFolderSync.load();
    const QString folder = QFileInfo(path).absolutePath();
    if (!(replaced ? replaced(folder) : syncFolder(folder)))
        qCWarning(durableFilesLog, "Wrote %s but could not flush its folder: %s",
                  QFile::encodeName(path).constData(), qPrintable(qt_error_string(errno)));
}

namespace
{

WriteFailure failure(int posixError)
{
    return {posixError, errorText(posixError)};
}

// A new temporary's lock for the time of its write, up to its rename (flock on a descriptor of its own, kept
// when the writing one is closed before the rename), so a sweep tells it from what a killed write left
// (removeStaleFiles' `writtenUnderLock`). A file system that takes no lock writes unlocked: its sweeps go by
// age.
class WriteLock
{
  public:
    WriteLock() = default;
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    ~WriteLock() { release(); }

    // False when a sweep removed the file between its creation and the lock.
    bool take(int fd)
    {
        release();
        while (::flock(fd, LOCK_EX) != 0)
            if (errno != EINTR)
                return true;
        held_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        struct stat status {
        };
        return ::fstat(fd, &status) != 0 || status.st_nlink > 0;
    }

  private:
    void release()
    {
        if (held_ >= 0)
            ::close(held_);
        held_ = -1;
    }

    int held_ = -1;
};

std::optional<WriteFailure> writeUnflushed(const QString& path, const QByteArray& bytes, unsigned mode,
                                           bool exactMode, const std::function<bool()>& beforeRename)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary;
    std::optional<TemporaryInFlight> listed;
    WriteLock lock;
    int fd = -1;
    // A sweep can take a name only in the moment between its creation and its lock: another name then.
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = QFile::encodeName(temporaryPathFor(path));
        listed.reset();
        listed.emplace(temporary);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0)
            return failure(errno);
        if (!lock.take(fd) && attempt < 3) {
            ::close(fd);
            fd = -1;
        }
    }
    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temporary.constData());
        return std::optional<WriteFailure>(failure(error));
    };
    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return fail(count < 0 ? errno : EIO);
        written += count;
    }
    if ((exactMode && ::fchmod(fd, mode) != 0) || ::fsync(fd) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return failure(error);
    }
    if (beforeRename && !beforeRename()) {
        ::unlink(temporary.constData());
        return WriteFailure{0, QStringLiteral("The file changed while the new one was written.")};
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return failure(error);
    }
    return std::nullopt;
}

std::optional<QString> textOf(const std::optional<WriteFailure>& failed)
{
    if (!failed)
        return std::nullopt;
    return failed->text;
}

} // namespace

bool WriteFailure::diskFull() const
{
    return posixError == ENOSPC || posixError == EDQUOT;
}

QString WriteFailure::cause() const
{
    return diskFull() ? QStringLiteral("the disk is full.") : text;
}

std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes, unsigned mode,
                                       bool exactMode)
{
    const std::optional<WriteFailure> failed = writeAtomicallyUnflushed(path, bytes, mode, exactMode);
    if (!failed)
        flushFolderAfterRename(path);
    return textOf(failed);
}

std::optional<WriteFailure> writeAtomicallyUnflushed(const QString& path, const QByteArray& bytes,
                                                     unsigned mode, bool exactMode,
                                                     const std::function<bool()>& beforeRename)
{
    return writeUnflushed(path, bytes, mode, exactMode, beforeRename);
}

std::optional<QString> writePrivately(const QString& path, const QByteArray& bytes)
{
    return textOf(writePrivatelyWithCause(path, bytes));
}

std::optional<WriteFailure> writePrivatelyWithCause(const QString& path, const QByteArray& bytes)
{
    auto failed = writeUnflushed(path, bytes, 0600, true, {});
    if (!failed)
        flushFolderAfterRename(path);
    return failed;
}

namespace
{
// A folder is swept at its first write of the run and again only once staleFileAge has passed: what a killed
// write left there is found at the next run's first write into it, and a crowded folder is not listed at
// every write.
bool sweepDue(const QString& folder)
{
    static std::mutex lock;
    static QHash<QString, std::chrono::steady_clock::time_point> lastSwept;
    const auto now = std::chrono::steady_clock::now();
    const std::lock_guard guard(lock);
    const auto last = lastSwept.constFind(folder);
    if (last != lastSwept.cend() && now - *last < staleFileAge)
        return false;
    lastSwept.insert(folder, now);
    return true;
}

void removeStaleTemporariesBeside(const QString& path)
{
    const QFileInfo target(path);
    if (!sweepDue(target.absolutePath()))
        return;
    // One listing for both: this name's temporaries in either form, and this writer's of any name. This
    // writer's go once no write holds them, whatever their age; an earlier build's form, which no lock
    // tells, once older than staleFileAge.
    const QRegularExpression names(temporaryNames(target.fileName()).pattern() + '|' +
                                   anyTemporaryNames().pattern());
    removeStaleFiles(target.absolutePath(), names, staleFileAge, anyTemporaryNames());
}

QString chosenWriteNotes(std::error_code& error)
{
    const std::filesystem::path folder = TemporaryFiles::folder(error);
    return error ? QString() : QFile::decodeName(folder.c_str());
}

const QRegularExpression& chosenWriteNoteNames()
{
    static const QRegularExpression names(
        QStringLiteral("^%1%2$").arg(QRegularExpression::escape(QString::fromUtf8(
                                         TemporaryFiles::chosenWriteNotePrefix.data(),
                                         qsizetype(TemporaryFiles::chosenWriteNotePrefix.size()))),
                                     uuidNamePattern));
    return names;
}

// The note of one write into a chosen folder, locked from before its temporary exists until it is in place or
// gone; a process's end, a kill included, lets the lock go. No note (no temporary folder): the write goes on.
class ChosenWriteNote
{
  public:
    explicit ChosenWriteNote(const QString& target)
    {
        std::error_code error;
        const QString folder = chosenWriteNotes(error);
        if (error)
            return;
        path_ = QFile::encodeName(folder + '/' +
                                  QString::fromUtf8(TemporaryFiles::chosenWriteNotePrefix.data(),
                                                    qsizetype(TemporaryFiles::chosenWriteNotePrefix.size())) +
                                  newUUIDText());
        fd_ = ::open(path_.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0)
            return;
        const QByteArray named = QFile::encodeName(QFileInfo(target).absoluteFilePath());
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 ||
            ::write(fd_, named.constData(), size_t(named.size())) != named.size())
            release();
    }
    ~ChosenWriteNote() { release(); }
    ChosenWriteNote(const ChosenWriteNote&) = delete;
    ChosenWriteNote& operator=(const ChosenWriteNote&) = delete;

  private:
    QByteArray path_;
    int fd_ = -1;

    void release()
    {
        if (fd_ < 0)
            return;
        ::unlink(path_.constData());
        ::close(fd_);
        fd_ = -1;
    }
};

// The target a note no write holds names (empty: held, unreadable, or not a note of ours).
QString targetOfUnheldNote(const QString& note)
{
    const int fd =
        ::open(QFile::encodeName(note).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    QString target;
    struct stat status {
    };
    char bytes[PATH_MAX];
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        const ssize_t count = ::read(fd, bytes, sizeof bytes);
        if (count > 0)
            target = QFile::decodeName(QByteArray(bytes, count));
    }
    ::close(fd);
    return QFileInfo(target).isAbsolute() ? target : QString();
}

QRegularExpression chosenFolderTemporaries(const QString& target)
{
    return QRegularExpression(temporaryNames(QFileInfo(target).fileName()).pattern() + '|' +
                              anyTemporaryNames().pattern());
}

} // namespace

QStringList chosenWriteLeftovers()
{
    std::error_code error;
    const QString folder = chosenWriteNotes(error);
    if (error)
        return {};
    QStringList found;
    for (const QString& note : filesNamed(folder, chosenWriteNoteNames())) {
        const QString target = targetOfUnheldNote(note);
        if (target.isEmpty())
            continue;
        found += filesNamed(QFileInfo(target).absolutePath(), chosenFolderTemporaries(target));
        found.append(note);
    }
    return found;
}

void removeChosenWriteLeftovers(const QStringList& found)
{
    QStringList temporaries;
    for (const QString& path : found) {
        if (chosenWriteNoteNames().match(QFileInfo(path).fileName()).hasMatch()) {
            // A note goes once the temporaries its target's folder held were looked at, unless a write holds
            // it again (none can: a note's name is never made twice).
            const QString target = targetOfUnheldNote(path);
            if (!target.isEmpty()) {
                removeStaleFiles(temporaries, chosenFolderTemporaries(target), staleFileAge,
                                 anyTemporaryNames());
                removeStaleFile(path, chosenWriteNoteNames(), std::chrono::seconds(0));
            }
            temporaries.clear();
            continue;
        }
        temporaries.append(path);
    }
}

std::optional<QString> writeChosenFile(const QString& path, const QByteArray& bytes)
{
    const ChosenWriteNote note(path);
    removeStaleTemporariesBeside(path);
    const std::optional<WriteFailure> failed = writeAtomicallyUnflushed(path, bytes);
    if (!failed) {
        flushFolderAfterRename(path);
        return std::nullopt;
    }
    return failed->cause();
}

std::optional<WriteFailure> writeChosenFilePrivately(const QString& path, const QByteArray& bytes)
{
    const ChosenWriteNote note(path);
    removeStaleTemporariesBeside(path);
    return writePrivatelyWithCause(path, bytes);
}

std::optional<QString> moveIntoChosenPlace(const QString& from, const QString& to)
{
    removeStaleTemporariesBeside(to);
    return moveIntoPlace(from, to);
}

void removeTemporariesInFlight()
{
    for (InFlightSlot& slot : inFlight) {
        int expected = slotReady;
        if (!slot.state.compare_exchange_strong(expected, slotRemoving))
            continue;
        ::unlink(slot.path);
        slot.state.store(slotReady);
    }
}

namespace
{
FolderFailure folderFailure(const QString& folder, int posixError)
{
    return {folder, systemErrorText(posixError), posixError};
}
} // namespace

std::optional<FolderFailure> makePrivateFolder(const QString& folder, ExistingFolder existing)
{
    const QString target = QDir::cleanPath(QDir(folder).absolutePath());
    QStringList missing;
    for (QString current = target; !QFileInfo(current).isDir();) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            break;
        current = parent;
    }
    for (const QString& made : missing) {
        const QByteArray name = QFile::encodeName(made);
        if (::mkdir(name.constData(), 0700) != 0) {
            if (errno == EEXIST && QFileInfo(made).isDir())
                continue;
            return folderFailure(made, errno);
        }
        // The umask may only take bits away; this keeps exactly owner access.
        ::chmod(name.constData(), 0700);
    }
    if (existing == ExistingFolder::keep)
        return std::nullopt;
    const QByteArray name = QFile::encodeName(target);
    struct stat info {
    };
    if (::stat(name.constData(), &info) != 0)
        return folderFailure(target, errno);
    if (!S_ISDIR(info.st_mode))
        return folderFailure(target, ENOTDIR);
    if ((info.st_mode & 0077) != 0 && ::chmod(name.constData(), info.st_mode & 0700) != 0)
        return folderFailure(target, errno);
    return std::nullopt;
}

std::optional<QString> moveIntoPlace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    int error = 0;
    if (!syncFile(source, error))
        return errorText(error);
    if (::rename(source.constData(), QFile::encodeName(to).constData()) != 0)
        return errorText(errno);
    flushFolderAfterRename(to);
    return std::nullopt;
}

void setFolderSyncForTesting(FolderSync sync)
{
    replacedFolderSync.store(sync);
}

} // namespace velmo::DurableFiles
