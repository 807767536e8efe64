// The ADX reader over arbitrary bytes: an accepted file gives valid contacts within the limits with no
// control character anywhere, and they export as ADX (and, but for non-ASCII text, as ADI) and read back to
// exactly the same contacts, as the restore of a backup holding them does (one verdict at every way in; this
// program's own fields let a file bring any mode and imported mode the logbook may hold, each value taken as
// every way in takes it: seed stored.adx; they refine the standard fields only: own_conflicts.adx); read
// in its pieces, the usual ones or small ones (long texts then cut again and again), the bytes give what the
// XML reader finds in them given whole; bytes that are not UTF-8 are refused.
#include "fuzz_check.h"
#include "logbook/backup_restore_check.h"

#include "logbook/adif/adif_export.h"
#include "logbook/adif/adx_import.h"
#include "logbook/contact/contact_text_rules.h"
#include "logbook/file/local_logbook_store.h"

#include <QStringDecoder>

using namespace velmo;

namespace
{
// Equal outcomes; contacts equal but for their new ids.
bool sameOutcome(const std::variant<ADIFImportPreview, ADXImportError>& a,
                 const std::variant<ADIFImportPreview, ADXImportError>& b)
{
    if (a.index() != b.index())
        return false;
    if (const auto* failure = std::get_if<ADXImportError>(&a))
        return *failure == std::get<ADXImportError>(b);
    const ADIFImportPreview& x = std::get<ADIFImportPreview>(a);
    const ADIFImportPreview& y = std::get<ADIFImportPreview>(b);
    if (x.ignoredFieldNames != y.ignoredFieldNames || x.moreIgnoredFieldCount != y.moreIgnoredFieldCount ||
        x.contacts.size() != y.contacts.size())
        return false;
    for (qsizetype i = 0; i < x.contacts.size(); ++i) {
        LocalQSO renamed = y.contacts[i];
        renamed.id = x.contacts[i].id;
        if (!(renamed == x.contacts[i]) || renamed.notes != x.contacts[i].notes)
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    const auto read = ADXLogbookImporter::parse(bytes);
    VELMO_FUZZ_CHECK(sameOutcome(read, ADXLogbookImporter::parseInOnePiece(bytes)));
    // Bytes that are not UTF-8 as a whole, a character cut short at the end included, are refused as the file
    // read at once always was.
    QStringDecoder whole(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = whole.decode(bytes);
    if (whole.hasError()) {
        const auto* failure = std::get_if<ADXImportError>(&read);
        VELMO_FUZZ_CHECK(failure && failure->kind == ADXImportError::Kind::malformed);
    }
    const qsizetype pieceBytes = size > 0 ? 1 + data[0] % 32 : 1;
    VELMO_FUZZ_CHECK(sameOutcome(read, ADXLogbookImporter::parseInPieces(bytes, pieceBytes)));
    const auto* preview = std::get_if<ADIFImportPreview>(&read);
    if (!preview)
        return 0;
    VELMO_FUZZ_CHECK(!preview->contacts.isEmpty());
    VELMO_FUZZ_CHECK(preview->contacts.size() <= LocalLogbookStore::maximumContacts);
    for (const LocalQSO& contact : preview->contacts)
        VELMO_FUZZ_CHECK(LocalLogbookStore::isValid(contact) &&
                         !ContactTextRules::hasControlCharacter(contact.notes) &&
                         !ContactTextRules::hasControlCharacter(contact.radioModel));
    // What the import stores, the restore of its backup gives unchanged.
    fuzz::checkBackupRestoresUnchanged(preview->contacts);

    const auto asADI = ADIFLogbookExporter::exportContacts(preview->contacts, ADIFExportFormat::adi);
    VELMO_FUZZ_CHECK(std::holds_alternative<QByteArray>(asADI) ||
                     std::get<ADIFExportError>(asADI).kind == ADIFExportError::Kind::requiresUnicode);

    const auto exported = ADIFLogbookExporter::exportContacts(preview->contacts, ADIFExportFormat::adx);
    // What an import takes in, an export gives out.
    VELMO_FUZZ_CHECK(std::holds_alternative<QByteArray>(exported));
    const auto again = ADXLogbookImporter::parse(std::get<QByteArray>(exported));
    const auto* back = std::get_if<ADIFImportPreview>(&again);
    VELMO_FUZZ_CHECK(back && back->contacts.size() == preview->contacts.size());
    for (qsizetype i = 0; i < back->contacts.size(); ++i) {
        LocalQSO actual = back->contacts[i];
        actual.id = preview->contacts[i].id;
        VELMO_FUZZ_CHECK(actual == preview->contacts[i]);
    }
    return 0;
}
