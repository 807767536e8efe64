// The logbook file reader over arbitrary bytes, through the store as the application reads it: an
// accepted file gives valid contacts, newest first, with distinct ids; written again it reads back the
// same; a refused file is never overwritten by a write.
#include "fuzz_check.h"

#include "logbook/file/local_logbook_store.h"

#include <QFile>
#include <QSet>

using namespace velmo;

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
        VELMO_FUZZ_CHECK(LocalLogbookStore::isValid((*contacts)[i]));
        VELMO_FUZZ_CHECK(i == 0 || (*contacts)[i - 1].startedAt >= (*contacts)[i].startedAt);
        ids.insert((*contacts)[i].id);
    }
    VELMO_FUZZ_CHECK(ids.size() == contacts->size());

    const auto backup = store.exportBackup();
    VELMO_FUZZ_CHECK(std::holds_alternative<QByteArray>(backup));
    const auto reread = LocalLogbookStore::previewBackup(std::get<QByteArray>(backup));
    VELMO_FUZZ_CHECK(std::holds_alternative<QList<LocalQSO>>(reread) &&
                     std::get<QList<LocalQSO>>(reread) == *contacts);
    return 0;
}
