/*
 * Appends diagnostics records as JSON Lines for one application run. appendJSONLines checks that
 * logging is on and that the path parts are valid, then queues writeBatch on a serial queue so the
 * caller returns at once. writeBatch parses each line, stamps every object with identity, run,
 * channel, time and process fields, and appends the batch to a per-day, per-channel segment file
 * picked by chooseSegment. segments_ is touched only from that queue, while the last failure sits
 * under stateLock_ so any thread can read it through lastWriteFailure. logFiles lists one member's
 * segment files for reading, oldest first.
 */
#include "family/orlune_diagnostics.h"

#include "family/orlune_store.h"
#include "family/private_files.h"
#include "support/json_reading.h"
#include "support/json_writer.h"
#include "support/system_error_text.h"
#include "support/uuid.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo
{

namespace
{

// Whole seconds plus nanoseconds as the fraction: tv_sec 12 and tv_nsec 500000000 give 12.5.
double monotonicUptimeSeconds()
{
    // CLOCK_MONOTONIC stands still while the system sleeps, like the uptime the record names.
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A bundle that is absent, or has no identifier or an empty one, leaves logging off unless
// `enabled` is passed.
bool loggingAllowedByBundle()
{
    const std::optional<BundleInfo> bundle = BundleInfo::main();
    return bundle && bundle->identifier && !bundle->identifier->isEmpty();
}

} // namespace

// An empty runID gets a fresh UUID and an empty root gets the store's root, so records carry a run
// identity and a folder even when none is given.
OrluneDiagnostics::OrluneDiagnostics(OrluneIdentity identity, QString root, QString runID,
                                     std::optional<bool> enabled, qint64 segmentLimit)
    : identity_(std::move(identity)), runID_(runID.isEmpty() ? newUUIDText() : std::move(runID)),
      root_(root.isEmpty() ? OrluneStore::rootURL() : std::move(root)),
      enabled_(enabled.value_or(loggingAllowedByBundle())), segmentLimit_(segmentLimit),
      queue_(QStringLiteral("orlune.family-diagnostics"))
{
}

// Built on first call with the default identity, root and run, and kept until the process ends.
OrluneDiagnostics& OrluneDiagnostics::shared()
{
    static OrluneDiagnostics logger;
    return logger;
}

std::optional<QString> OrluneDiagnostics::lastWriteFailure() const
{
    std::lock_guard guard(stateLock_);
    return writeFailure_;
}

// Keeps just the latest failure, overwriting any earlier description.
void OrluneDiagnostics::recordFailure(const QString& description)
{
    std::lock_guard guard(stateLock_);
    writeFailure_ = description;
}

// Channel, appID and runID all become parts of the segment's path, so a batch with any invalid one
// is dropped without a failure being recorded. `data` and `channel` are captured by value, so the
// caller may reuse its buffer at once.
void OrluneDiagnostics::appendJSONLines(const QByteArray& data, const QString& channel)
{
    if (!enabled_)
        return;
    if (!OrluneStore::validComponent(channel) || !OrluneStore::validComponent(identity_.appID) ||
        !OrluneStore::validComponent(runID_))
        return;
    // The program's own record, not the operator's: the end gives it the grace that reads get.
    queue_.async([this, data, channel] { writeBatch(data, channel); }, AtProcessEnd::cutOff);
}

void OrluneDiagnostics::flush()
{
    queue_.waitForDone();
}

// No segment yet for this day and channel starts at {0, 0}. A non-empty segment moves on when the
// batch would pass the limit; an empty one takes any batch, so an oversized batch is still
// written. With limit 100: {2, 90} and 20 bytes give {3, 0}; {2, 0} and 500 bytes stay {2, 0}.
OrluneDiagnostics::Segment OrluneDiagnostics::chooseSegment(const std::optional<Segment>& current,
                                                            qint64 batchBytes, qint64 segmentLimit)
{
    if (!current)
        return Segment{};
    if (current->bytes > 0 && current->bytes + batchBytes > segmentLimit)
        return Segment{current->index + 1, 0};
    return *current;
}

void OrluneDiagnostics::writeBatch(const QByteArray& data, const QString& channel)
{
    // One time for the whole batch: its first ten characters name the day folder, and it stamps
    // every record.
    const QString writtenAtUTC = OrluneStore::timestamp();
    const QString day = writtenAtUTC.left(10);
    const QString folder = root_ + "/Logs/" + identity_.appID + '/' + day;
    if (const OrluneStoreStatus failure = OrluneStore::createPrivateDirectory(folder)) {
        recordFailure(failure->description());
        return;
    }

    QByteArray buffer;
    int lineNumber = 0;
    // Lines are numbered from 1 with blank lines counted, so the message points at the caller's
    // own line. A line that is not JSON drops the whole batch, valid lines before it included;
    // JSON that is not an object is skipped.
    for (const QByteArray& piece : data.split('\n')) {
        ++lineNumber;
        if (piece.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = readJson(piece, &error);
        if (error.error != QJsonParseError::NoError || document.isNull()) {
            recordFailure(QStringLiteral("Line %1 of a diagnostics record is not valid JSON: %2.")
                              .arg(lineNumber)
                              .arg(error.errorString()));
            return;
        }
        if (!document.isObject())
            continue;
        QJsonObject record = document.object();
        // These keys replace same-named ones the caller sent; only timestampUTC keeps the caller's
        // value when present.
        record.insert("schemaVersion", 1);
        record.insert("appID", identity_.appID);
        record.insert("appName", identity_.appName);
        record.insert("bundleID", identity_.bundleID);
        record.insert("appVersion", identity_.appVersion);
        record.insert("appBuild", identity_.appBuild);
        record.insert("runID", runID_);
        record.insert("channel", channel);
        record.insert("writtenAtUTC", writtenAtUTC);
        record.insert("eventID", newUUIDText());
        record.insert("processID", qint64(::getpid()));
        record.insert("monotonicUptimeSeconds", monotonicUptimeSeconds());
        if (!record.contains("timestampUTC"))
            record.insert("timestampUTC", writtenAtUTC);
        buffer += writeJson(record);
        buffer += '\n';
    }
    if (buffer.isEmpty())
        return;

    // Segment 7 of channel "ui" on this run names "<runID>-ui-0007.jsonl"; a new day has no entry
    // yet, so it starts again at index 0 in its own folder.
    const QString key = day + ':' + channel;
    const auto found = segments_.find(key);
    const Segment segment = chooseSegment(
        found == segments_.end() ? std::nullopt : std::optional(found->second), buffer.size(), segmentLimit_);
    const QString path =
        folder + '/' + runID_ + '-' + channel + '-' + QString::asprintf("%04d", segment.index) + ".jsonl";
    const QByteArray name = QFile::encodeName(path);
    // O_NOFOLLOW: a link planted at the segment's name is refused, never written through.
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        recordFailure(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), systemErrorText(errno)));
        return;
    }
    // A second name (a hard link) at the segment's name would have another file appended to.
    struct stat opened {
    };
    if (::fstat(fd, &opened) != 0 || opened.st_nlink > 1) {
        ::close(fd);
        recordFailure(QStringLiteral("%1: it is a second name of another file, so nothing was written to it.")
                          .arg(QFileInfo(path).fileName()));
        return;
    }
    // Where this batch starts: a batch cut short (a full disk) is cut back to here, so the next batch
    // never continues a torn line.
    const off_t batchStart = ::lseek(fd, 0, SEEK_END);
    // Short writes loop until the whole buffer is out; EINTR retries, and a zero count is reported
    // as EIO.
    qint64 written = 0;
    while (written < buffer.size()) {
        const ssize_t count = ::write(fd, buffer.constData() + written, size_t(buffer.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            recordFailure(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(),
                                                       systemErrorText(count < 0 ? errno : EIO)));
            if (written > 0 && batchStart >= 0)
                ::ftruncate(fd, batchStart);
            ::close(fd);
            return;
        }
        written += count;
    }
    // The byte count grows only after the whole batch is written, so a failed batch never counts
    // toward the limit.
    segments_[key] = Segment{segment.index, segment.bytes + buffer.size()};
    ::close(fd);
}

// Walks the day subfolders of the member's log folder, hidden files included, keeping only
// ".jsonl" files. A file without a valid modification time sorts as epoch 0, first; equal times
// fall back to path order.
QStringList OrluneDiagnostics::logFiles(const OrluneIdentity& identity, const QString& root)
{
    if (!OrluneStore::validComponent(identity.appID))
        return {};
    struct Entry {
        QDateTime modified;
        QString path;
    };
    std::vector<Entry> entries;
    QDirIterator walk(root + "/Logs/" + identity.appID, QDir::Files | QDir::Hidden | QDir::System,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        const QFileInfo info = walk.fileInfo();
        if (info.suffix() != "jsonl")
            continue;
        const QDateTime modified = info.lastModified();
        entries.push_back({modified.isValid() ? modified : QDateTime::fromMSecsSinceEpoch(0), path});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.modified != b.modified ? a.modified < b.modified : a.path < b.path;
    });
    QStringList paths;
    for (const Entry& entry : entries)
        paths.append(entry.path);
    return paths;
}

} // namespace velmo
