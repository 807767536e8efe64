#include "logbook/file/local_logbook_store.h"

#include "logbook/contact/contact_fields.h"
#include "logbook/file/edited_fields.h"
#include "logbook/file/logbook_json.h"
#include "logbook/file/logbook_write_lock.h"
#include "support/app_paths.h"
#include "support/chosen_file.h"
#include "support/durable_files.h"

#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace velmo
{

namespace
{

bool newer(const LocalQSO& a, const LocalQSO& b)
{
    return a.startedAt.toMSecsSinceEpoch() > b.startedAt.toMSecsSinceEpoch();
}

void sortNewestFirst(QList<LocalQSO>& contacts)
{
    // A list read from the file is already in order; checking costs far less than sorting.
    if (!std::is_sorted(contacts.cbegin(), contacts.cend(), &newer))
        std::stable_sort(contacts.begin(), contacts.end(), &newer);
}

// Where a stable sort would put a contact appended to a list in order: after every one not older.
void insertNewestFirst(QList<LocalQSO>& contacts, const LocalQSO& contact)
{
    contacts.insert(std::upper_bound(contacts.cbegin(), contacts.cend(), contact, &newer), contact);
}

bool hasRepeatedIds(const QList<LocalQSO>& contacts)
{
    QSet<QUuid> ids;
    ids.reserve(contacts.size());
    for (const LocalQSO& contact : contacts) {
        if (ids.contains(contact.id))
            return true;
        ids.insert(contact.id);
    }
    return false;
}

bool allValid(const QList<LocalQSO>& contacts)
{
    return std::all_of(contacts.begin(), contacts.end(), &LocalLogbookStore::isValid);
}

// The checks every read or written list passes, whatever operation made it. A contact an earlier build let
// in beyond today's rules is kept: every new or changed one has passed them already (makeContact, merge).
std::optional<LocalLogbookError> listProblem(const QList<LocalQSO>& contacts)
{
    if (contacts.size() > LocalLogbookStore::maximumContacts || hasRepeatedIds(contacts) ||
        !std::all_of(contacts.begin(), contacts.end(), &LocalLogbookStore::isKept))
        return LocalLogbookError::invalidFile;
    return std::nullopt;
}

// The last file each store of this process verified or wrote, byte for byte, with its contacts as those bytes
// decode. A load that reads exactly those bytes again (nobody else has written meanwhile) skips decoding and
// checking them; so every list remembered must be what the bytes give back, never what a caller handed in.
class VerifiedFiles
{
  public:
    static VerifiedFiles& shared()
    {
        static VerifiedFiles files;
        return files;
    }

    std::optional<QList<LocalQSO>> find(const QString& path, const QByteArray& bytes) const
    {
        std::lock_guard guard(lock_);
        const auto found = files_.constFind(path);
        if (found == files_.cend() || found->bytes != bytes)
            return std::nullopt;
        return found->contacts;
    }
    void remember(const QString& path, const QByteArray& bytes, const QList<LocalQSO>& contacts)
    {
        std::lock_guard guard(lock_);
        // A window has one logbook; a few files are kept only so that tests of many files stay small.
        if (!files_.contains(path) && files_.size() >= 4)
            files_.erase(files_.begin());
        files_.insert(path, {bytes, contacts});
    }
    void forget(const QString& path)
    {
        std::lock_guard guard(lock_);
        files_.remove(path);
    }

  private:
    struct File {
        QByteArray bytes;
        QList<LocalQSO> contacts;
    };
    mutable std::mutex lock_;
    QHash<QString, File> files_;
};

// A contact as the file will give it back (whole seconds); the store keeps no other form, so what it returns
// and remembers after a write is what a later read of the file decodes.
std::variant<LocalQSO, LocalLogbookError> asStored(const LocalQSO& contact)
{
    auto stored = LogbookJSON::asStored({contact});
    if (!stored || stored->size() != 1)
        return LocalLogbookError::writeFailed;
    return stored->first();
}

// A full disk is told as such; any other failure as a file that cannot be written.
LocalLogbookError writeRefusal(const DurableFiles::WriteFailure& failure)
{
    return failure.diskFull() ? LocalLogbookError::diskFull : LocalLogbookError::writeFailed;
}

LogbookResult<QByteArray> encodeBackup(const QList<LocalQSO>& contacts)
{
    const QByteArray bytes = LogbookJSON::encodeFile(contacts);
    if (bytes.size() > LocalLogbookStore::maximumBytes)
        return LocalLogbookError::tooLarge;
    return bytes;
}

// The first contact, in the list's order, that a restore would refuse (ContactFieldRules::taken).
std::optional<RefusedContact> firstRefused(const QList<LocalQSO>& contacts)
{
    for (qsizetype i = 0; i < contacts.size(); ++i)
        if (const auto problem = ContactFieldRules::taken(contacts[i]);
            std::holds_alternative<ContactFieldRules::Problem>(problem))
            return RefusedContact{i + 1, std::get<ContactFieldRules::Problem>(problem).field,
                                  contacts[i].callsign, contacts[i].startedAt};
    return std::nullopt;
}

// How strictly a file's contacts are judged: a logbook file by what it may hold, a backup to restore by the
// contact rules, the refused one told in `refused`.
struct Judged {
    bool byContactRules = false;
    std::optional<RefusedContact>* refused = nullptr;
};

// The file's bytes as its contacts, newest first.
LogbookResult<QList<LocalQSO>> decodeLogbook(const QByteArray& data, Judged judged = {})
{
    if (data.size() > LocalLogbookStore::maximumBytes)
        return LocalLogbookError::tooLarge;
    // A backup judged by the contact rules has a lone surrogate half refused by them, naming its contact.
    auto decoded = LogbookJSON::decodeArchive(data, judged.byContactRules
                                                        ? LogbookJSONReader::LoneHalves::keptInContactTexts
                                                        : LogbookJSONReader::LoneHalves::refused);
    if (auto* failure = std::get_if<LocalLogbookError>(&decoded))
        return *failure;
    LocalLogbookArchive& archive = std::get<LocalLogbookArchive>(decoded);
    if (archive.schemaVersion != 1 && archive.schemaVersion != 2)
        return LocalLogbookError::unsupportedVersion;
    // Schema 1 files predate the checksum: whatever they carry is ignored. The sum is of the file's own
    // texts.
    const bool summedRight =
        archive.schemaVersion != 2 ||
        (archive.checksum && *archive.checksum == LogbookJSON::checksum(archive.contacts));
    if (judged.byContactRules) {
        // Every contact as every other way in takes it (the forms, ADI and ADX): a value this program stores
        // comes back as saved, one only an earlier build or another program let in as an import would store
        // it. Judged in the file's order, so the number counts as the file does.
        for (qsizetype i = 0; i < archive.contacts.size(); ++i) {
            auto taken = ContactFieldRules::taken(archive.contacts[i]);
            if (auto* problem = std::get_if<ContactFieldRules::Problem>(&taken)) {
                if (judged.refused)
                    *judged.refused = RefusedContact{i + 1, problem->field, archive.contacts[i].callsign,
                                                     archive.contacts[i].startedAt};
                return LocalLogbookError::invalidFile;
            }
            archive.contacts[i] = std::move(std::get<LocalQSO>(taken));
        }
    }
    if (auto problem = listProblem(archive.contacts))
        return *problem;
    if (!summedRight)
        return LocalLogbookError::invalidFile;
    sortNewestFirst(archive.contacts);
    return std::move(archive.contacts);
}

} // namespace

QString LocalLogbookStore::defaultFilePath()
{
    return AppPaths::velmoFolder() + QStringLiteral("/logbook-v1.json");
}

LocalLogbookStore::LocalLogbookStore(QString filePath) : filePath_(std::move(filePath)) {}

LogbookResult<QList<LocalQSO>> LocalLogbookStore::previewBackup(const QByteArray& data,
                                                                std::optional<RefusedContact>* refused)
{
    return decodeLogbook(data, {true, refused});
}

LogbookResult<QList<LocalQSO>> LocalLogbookStore::load() const
{
    // A missing file is an empty logbook. Opened without blocking: a FIFO or a device in its place (or a link
    // to one) is refused at once.
    auto read = readChosenFile(filePath_, maximumBytes);
    if (const auto* failure = std::get_if<ChosenFileFailure>(&read)) {
        if (failure->error == ChosenFileError::tooLarge)
            return LocalLogbookError::tooLarge;
        if (failure->error == ChosenFileError::unreadable && failure->posixError == ENOENT)
            return QList<LocalQSO>{};
        return LocalLogbookError::unreadable;
    }
    const QByteArray data = std::move(std::get<QByteArray>(read));
    if (data.size() > maximumBytes)
        return LocalLogbookError::tooLarge;
    VerifiedFiles& verified = VerifiedFiles::shared();
    if (auto contacts = verified.find(filePath_, data))
        return std::move(*contacts);
    auto checked = decodeLogbook(data);
    if (const auto* contacts = std::get_if<QList<LocalQSO>>(&checked))
        verified.remember(filePath_, data, *contacts);
    else
        verified.forget(filePath_);
    return checked;
}

// Every contact in `contacts` came from a read of the file or through asStored, so the list is remembered
// as what its bytes decode to.
LogbookResult<QList<LocalQSO>> LocalLogbookStore::save(const QList<LocalQSO>& contacts) const
{
    if (auto problem = listProblem(contacts))
        return *problem;
    auto encoded = encodeBackup(contacts);
    if (auto* failure = std::get_if<LocalLogbookError>(&encoded))
        return *failure;
    const QString folder = QFileInfo(filePath_).absolutePath();
    const QByteArray& bytes = std::get<QByteArray>(encoded);
    if (const auto failed =
            DurableFiles::makePrivateFolder(folder, DurableFiles::ExistingFolder::restrictToOwner))
        return writeRefusal(DurableFiles::WriteFailure{failed->posixError, failed->error});
    if (const auto failed = DurableFiles::writePrivatelyWithCause(filePath_, bytes))
        return writeRefusal(*failed);
    VerifiedFiles::shared().remember(filePath_, bytes, contacts);
    return contacts;
}

namespace
{
// What an edit did to the loaded list: an error leaves the file as it was, and so does `unchanged`.
enum class Edited { unchanged, changed };
using EditOutcome = std::variant<Edited, LocalLogbookError>;
} // namespace

template <typename Change> LogbookResult<QList<LocalQSO>> LocalLogbookStore::edit(Change change) const
{
    LogbookWriteLock lock(filePath_);
    if (!lock.held())
        return lock.refusal();
    auto loaded = load();
    if (std::holds_alternative<LocalLogbookError>(loaded))
        return loaded;
    QList<LocalQSO>& contacts = std::get<QList<LocalQSO>>(loaded);
    const EditOutcome outcome = change(contacts);
    if (const auto* failure = std::get_if<LocalLogbookError>(&outcome))
        return *failure;
    if (std::get<Edited>(outcome) == Edited::unchanged)
        return loaded;
    lock.removeStaleTemporaries();
    return save(contacts);
}

LogbookResult<QList<LocalQSO>> LocalLogbookStore::add(const LocalQSOInput& input) const
{
    auto made = makeContact(QUuid::createUuid(), input, std::nullopt, true);
    if (auto* failure = std::get_if<LocalLogbookError>(&made))
        return *failure;
    const auto stored = asStored(std::get<LocalQSO>(made));
    if (auto* failure = std::get_if<LocalLogbookError>(&stored))
        return *failure;
    return edit([&](QList<LocalQSO>& contacts) -> EditOutcome {
        if (contacts.size() >= maximumContacts)
            return LocalLogbookError::full;
        insertNewestFirst(contacts, std::get<LocalQSO>(stored));
        return Edited::changed;
    });
}

LogbookResult<QList<LocalQSO>> LocalLogbookStore::update(const QUuid& id, const LocalQSOInput& input,
                                                         bool preserveOriginalADIFMode,
                                                         const std::optional<LocalQSO>& openedAs) const
{
    return edit([&](QList<LocalQSO>& contacts) -> EditOutcome {
        const auto stored =
            std::find_if(contacts.begin(), contacts.end(), [&](const LocalQSO& c) { return c.id == id; });
        if (stored == contacts.end())
            return LocalLogbookError::notFound;
        auto made = makeContact(id, input, *stored, preserveOriginalADIFMode);
        if (auto* failure = std::get_if<LocalLogbookError>(&made))
            return *failure;
        const auto changed = asStored(std::get<LocalQSO>(made));
        if (auto* failure = std::get_if<LocalLogbookError>(&changed))
            return *failure;
        const LocalQSO updated =
            openedAs ? EditedFields::applied(*stored, *openedAs, input, std::get<LocalQSO>(changed),
                                             preserveOriginalADIFMode)
                     : std::get<LocalQSO>(changed);
        // A change the file cannot hold (a fraction of a second) is no change.
        if (updated == *stored)
            return Edited::unchanged;
        *stored = updated;
        sortNewestFirst(contacts);
        return Edited::changed;
    });
}

LogbookResult<QList<LocalQSO>> LocalLogbookStore::remove(const QUuid& id) const
{
    return edit([&](QList<LocalQSO>& contacts) -> EditOutcome {
        if (contacts.removeIf([&](const LocalQSO& c) { return c.id == id; }) == 0)
            return LocalLogbookError::notFound;
        return Edited::changed;
    });
}

LogbookResult<LocalLogbookMergeResult> LocalLogbookStore::merge(const QList<LocalQSO>& incoming) const
{
    if (incoming.isEmpty() || incoming.size() > maximumContacts || hasRepeatedIds(incoming) ||
        !allValid(incoming))
        return LocalLogbookError::invalidFile;
    // Compared and added as the file would hold them, so a contact is known again after its round trip.
    const std::optional<QList<LocalQSO>> stored = LogbookJSON::asStored(incoming);
    if (!stored)
        return LocalLogbookError::writeFailed;
    LogbookWriteLock lock(filePath_);
    if (!lock.held())
        return lock.refusal();
    auto loaded = load();
    if (auto* failure = std::get_if<LocalLogbookError>(&loaded))
        return *failure;
    QList<LocalQSO> working = std::get<QList<LocalQSO>>(std::move(loaded));

    QSet<LocalQSOContent> contents;
    contents.reserve(working.size() + stored->size());
    QHash<QUuid, qsizetype> byId;
    byId.reserve(working.size() + stored->size());
    for (qsizetype i = 0; i < working.size(); ++i) {
        contents.insert(LocalQSOContent(working[i]));
        byId.insert(working[i].id, i);
    }
    LocalLogbookMergeResult result;
    for (const LocalQSO& contact : *stored) {
        const LocalQSOContent content(contact);
        if (const auto known = byId.constFind(contact.id); known != byId.cend()) {
            // Compared as content: a note that differs only in its line breaks' form, or a text only in what
            // every way in trims or upper-cases (the restore of an earlier build's "mfsk "), is the same.
            if (!(LocalQSOContent(working[*known]) == content))
                return LocalLogbookError::conflictingContact;
            ++result.skippedCount;
            continue;
        }
        if (contents.contains(content)) {
            ++result.skippedCount;
            continue;
        }
        contents.insert(content);
        if (working.size() >= maximumContacts)
            return LocalLogbookError::full;
        byId.insert(contact.id, working.size());
        working.append(contact);
        ++result.importedCount;
    }
    sortNewestFirst(working);
    if (result.importedCount > 0) {
        lock.removeStaleTemporaries();
        auto saved = save(working);
        if (auto* failure = std::get_if<LocalLogbookError>(&saved))
            return *failure;
    }
    result.contacts = std::move(working);
    return result;
}

LogbookResult<QByteArray> LocalLogbookStore::exportBackup(std::optional<RefusedContact>* refused) const
{
    auto loaded = load();
    if (auto* failure = std::get_if<LocalLogbookError>(&loaded))
        return *failure;
    const QList<LocalQSO>& contacts = std::get<QList<LocalQSO>>(loaded);
    // A loaded contact is kept (valid time and frequency), so the restore refuses exactly those its own
    // judgement refuses, and the backup lists them in this order.
    if (auto first = firstRefused(contacts)) {
        if (refused)
            *refused = std::move(first);
        return LocalLogbookError::invalidFile;
    }
    return encodeBackup(contacts);
}

QString LocalLogbookStore::utcText(const QDateTime& time)
{
    return QLocale::c().toString(time.toUTC(), QStringLiteral("yyyy-MM-dd HH:mm 'UTC'"));
}

} // namespace velmo
