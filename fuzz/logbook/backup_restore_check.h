// Shared by the import targets: what an import stores, the restore of its backup gives unchanged.
#pragma once

#include "fuzz_check.h"

#include "logbook/contact/contact_fields.h"
#include "logbook/contact/local_qso.h"
#include "logbook/file/local_logbook_store.h"
#include "logbook/file/logbook_json.h"

#include <QHash>
#include <QList>
#include <QUuid>
#include <variant>

namespace velmo::fuzz
{

// Encodes the contacts as a backup, previews its restore, and requires every contact to come back
// by id with the same values.
inline void checkBackupRestoresUnchanged(const QList<LocalQSO>& contacts)
{
    const QByteArray backup = LogbookJSON::encodeFile(contacts);
    // A backup over the store's byte limit is skipped, so the property is checked only for backups
    // that fit.
    if (backup.size() > LocalLogbookStore::maximumBytes)
        return;
    const auto restored = LocalLogbookStore::previewBackup(backup);
    const auto* kept = std::get_if<QList<LocalQSO>>(&restored);
    // The restore must accept the whole backup and keep exactly as many contacts.
    VELMO_FUZZ_CHECK(kept && kept->size() == contacts.size());
    // Matching goes by id, not position, so the restored order may differ from the input order.
    QHash<QUuid, qsizetype> at;
    for (qsizetype i = 0; i < contacts.size(); ++i)
        at.insert(contacts[i].id, i);
    for (const LocalQSO& contact : *kept)
        VELMO_FUZZ_CHECK(at.contains(contact.id) &&
                         ContactFields::sameValues(contact, contacts[at.value(contact.id)]));
}

} // namespace velmo::fuzz
