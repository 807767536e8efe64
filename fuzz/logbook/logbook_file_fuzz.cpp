// The logbook file reader over arbitrary bytes, through the store as the application reads it: an
// accepted file gives contacts a file may hold, newest first, with distinct ids; its backup is saved only
// when the restore takes it whole, and otherwise is refused naming the first contact the restore refuses. The
// restore takes each contact as every way in does: what it gives is what the ADX import of the same contacts
// gives, a backup of it restores unchanged (a logbook this build writes comes back as it is), and merged into
// the logbook it came from every contact is known again, never a conflict, and nothing is written. A refused
// file is never overwritten by a write; after a write, what the store returns and remembers is exactly what
// the written file decodes to.
#include "fuzz_check.h"

#include "logbook/adif/adif_export.h"
#include "logbook/adif/adx_import.h"
#include "logbook/file/local_logbook_store.h"
#include "logbook/file/logbook_json.h"

#include <QFile>
#include <QSet>

#include <algorithm>

using namespace velmo;

namespace
{
// Field by field: the time to the millisecond and texts code unit for code unit.
bool identical(const QList<LocalQSO>& a, const QList<LocalQSO>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const LocalQSO& x, const LocalQSO& y) {
        return x == y && x.startedAt.toMSecsSinceEpoch() == y.startedAt.toMSecsSinceEpoch() &&
               x.callsign == y.callsign && x.sentReport == y.sentReport &&
               x.receivedReport == y.receivedReport && x.radioModel == y.radioModel && x.notes == y.notes &&
               x.originalADIFMode == y.originalADIFMode && x.originalADIFSubmode == y.originalADIFSubmode;
    });
}
// The file's bytes decoded afresh, by a store that has never read them.
LogbookResult<QList<LocalQSO>> freshLoad(const QByteArray& bytes)
{
    static int count = 0;
    const QString path = fuzz::scratchFolder() + QStringLiteral("/fresh-%1.json").arg(count++ % 8);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return LocalLogbookError::unreadable;
    file.close();
    return LocalLogbookStore(path).load();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    const QString path = fuzz::scratchFolder() + QStringLiteral("/logbook-v1.json");
    {
        QFile file(path);
        VELMO_FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    const LocalLogbookStore store(path);
    const auto loaded = store.load();
    const auto* contacts = std::get_if<QList<LocalQSO>>(&loaded);
    const LocalQSOInput input{QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC),
                              QStringLiteral("N0FZZ"),
                              QStringLiteral("7.074"),
                              QSOMode::ft8,
                              {},
                              {},
                              {},
                              {}};
    if (!contacts) {
        // The refusal stands until the operator acts: a write changes nothing.
        VELMO_FUZZ_CHECK(std::holds_alternative<LocalLogbookError>(store.add(input)));
        QFile file(path);
        VELMO_FUZZ_CHECK(file.open(QIODevice::ReadOnly) && file.readAll() == bytes);
        return 0;
    }
    VELMO_FUZZ_CHECK(contacts->size() <= LocalLogbookStore::maximumContacts);
    QSet<QUuid> ids;
    for (qsizetype i = 0; i < contacts->size(); ++i) {
        VELMO_FUZZ_CHECK(LocalLogbookStore::isKept((*contacts)[i]));
        VELMO_FUZZ_CHECK(i == 0 || (*contacts)[i - 1].startedAt >= (*contacts)[i].startedAt);
        ids.insert((*contacts)[i].id);
    }
    VELMO_FUZZ_CHECK(ids.size() == contacts->size());

    std::optional<RefusedContact> refused;
    const auto backup = store.exportBackup(&refused);
    const auto* backupBytes = std::get_if<QByteArray>(&backup);
    // Every contact the rule takes as it stands is one the restore takes.
    if (std::all_of(contacts->begin(), contacts->end(), &LocalLogbookStore::isValid))
        VELMO_FUZZ_CHECK(backupBytes && !refused);
    if (backupBytes) {
        VELMO_FUZZ_CHECK(!refused);
        const auto reread = LocalLogbookStore::previewBackup(*backupBytes);
        const auto* restored = std::get_if<QList<LocalQSO>>(&reread);
        VELMO_FUZZ_CHECK(restored && restored->size() == contacts->size());
        for (qsizetype i = 0; i < restored->size(); ++i)
            VELMO_FUZZ_CHECK((*restored)[i].id == (*contacts)[i].id &&
                             LocalLogbookStore::isValid((*restored)[i]));
        // What this build stores comes back from its backup as it is.
        const auto again = LocalLogbookStore::previewBackup(LogbookJSON::encodeFile(*restored));
        VELMO_FUZZ_CHECK(std::holds_alternative<QList<LocalQSO>>(again) &&
                         identical(std::get<QList<LocalQSO>>(again), *restored));
        // One verdict: the ADX import of the same contacts stores what the restore gives.
        const auto exported = ADIFLogbookExporter::exportContacts(*contacts, ADIFExportFormat::adx);
        if (const auto* adx = std::get_if<QByteArray>(&exported)) {
            const auto read = ADXLogbookImporter::parse(*adx);
            const auto* preview = std::get_if<ADIFImportPreview>(&read);
            VELMO_FUZZ_CHECK(preview && preview->contacts.size() == restored->size());
            QList<LocalQSO> imported = preview->contacts;
            for (qsizetype i = 0; i < imported.size(); ++i)
                imported[i].id = (*restored)[i].id;
            VELMO_FUZZ_CHECK(identical(imported, *restored));
        }
        // Into the logbook it came from: each contact known again, the file left as it was.
        if (!restored->isEmpty()) {
            const auto merged = store.merge(*restored);
            const auto* result = std::get_if<LocalLogbookMergeResult>(&merged);
            VELMO_FUZZ_CHECK(result && result->importedCount == 0 &&
                             result->skippedCount == restored->size());
            QFile file(path);
            VELMO_FUZZ_CHECK(file.open(QIODevice::ReadOnly) && file.readAll() == bytes);
        }
    } else {
        // The refusal names the first contact the restore refuses: alone in a backup it is refused, those
        // before it are taken.
        VELMO_FUZZ_CHECK(std::get<LocalLogbookError>(backup) == LocalLogbookError::invalidFile && refused &&
                         refused->number >= 1 && refused->number <= contacts->size());
        const LocalQSO& named = (*contacts)[refused->number - 1];
        VELMO_FUZZ_CHECK(refused->callsign == named.callsign && !LocalLogbookStore::isValid(named));
        std::optional<RefusedContact> alone;
        const auto single = LocalLogbookStore::previewBackup(LogbookJSON::encodeFile({named}), &alone);
        VELMO_FUZZ_CHECK(std::holds_alternative<LocalLogbookError>(single) && alone &&
                         alone->field == refused->field);
        if (refused->number > 1)
            VELMO_FUZZ_CHECK(std::holds_alternative<QList<LocalQSO>>(LocalLogbookStore::previewBackup(
                LogbookJSON::encodeFile(contacts->mid(0, refused->number - 1)))));
    }

    // A form's time carries milliseconds; the file holds whole seconds.
    LocalQSOInput typed = input;
    typed.startedAt = typed.startedAt.addMSecs(345);
    const auto added = store.add(typed);
    if (const auto* list = std::get_if<QList<LocalQSO>>(&added)) {
        QFile file(path);
        VELMO_FUZZ_CHECK(file.open(QIODevice::ReadOnly));
        const auto fresh = freshLoad(file.readAll());
        const auto* decoded = std::get_if<QList<LocalQSO>>(&fresh);
        const auto again = store.load();
        VELMO_FUZZ_CHECK(decoded && identical(*list, *decoded));
        VELMO_FUZZ_CHECK(std::holds_alternative<QList<LocalQSO>>(again) &&
                         identical(std::get<QList<LocalQSO>>(again), *decoded));
    }
    return 0;
}
