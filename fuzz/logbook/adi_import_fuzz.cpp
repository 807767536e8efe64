// The ADI reader over arbitrary bytes: an accepted file gives valid contacts within the limits, their notes'
// line breaks as LF and no control character anywhere, and what it took in both exports give out again:
// ADI reads back to exactly the same contacts, ADX too, and so does the restore of a backup holding them (one
// verdict at every way in). This program's own fields let a file bring any mode and imported mode the logbook
// may hold, each value taken as every way in takes it (seed stored.adi), and refine the standard fields only
// (seed own_conflicts.adi).
#include "fuzz_check.h"
#include "logbook/backup_restore_check.h"

#include "logbook/adif/adif_export.h"
#include "logbook/adif/adif_import.h"
#include "logbook/adif/adx_import.h"
#include "logbook/contact/contact_text_rules.h"
#include "logbook/file/local_logbook_store.h"

using namespace velmo;

namespace
{
std::variant<ADIFImportPreview, ADIImportError>
asADI(const std::variant<ADIFImportPreview, ADXImportError>& read)
{
    if (const auto* preview = std::get_if<ADIFImportPreview>(&read))
        return *preview;
    return ADIImportError{};
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto read = ADILogbookImporter::parse(fuzz::bytes(data, size));
    const auto* preview = std::get_if<ADIFImportPreview>(&read);
    if (!preview)
        return 0;
    VELMO_FUZZ_CHECK(!preview->contacts.isEmpty());
    VELMO_FUZZ_CHECK(preview->contacts.size() <= LocalLogbookStore::maximumContacts);
    for (const LocalQSO& contact : preview->contacts)
        VELMO_FUZZ_CHECK(LocalLogbookStore::isValid(contact) && !contact.notes.contains(u'\r') &&
                         !ContactTextRules::hasControlCharacter(contact.notes) &&
                         !ContactTextRules::hasControlCharacter(contact.radioModel));
    QStringList sorted = preview->ignoredFieldNames;
    sorted.sort();
    sorted.removeDuplicates();
    VELMO_FUZZ_CHECK(sorted == preview->ignoredFieldNames);

    // What the import stores, the restore of its backup gives unchanged.
    fuzz::checkBackupRestoresUnchanged(preview->contacts);

    for (const ADIFExportFormat format : {ADIFExportFormat::adi, ADIFExportFormat::adx}) {
        const auto exported = ADIFLogbookExporter::exportContacts(preview->contacts, format);
        // What an import takes in, an export gives out.
        VELMO_FUZZ_CHECK(std::holds_alternative<QByteArray>(exported));
        const QByteArray& bytes = std::get<QByteArray>(exported);
        const auto again = format == ADIFExportFormat::adi ? ADILogbookImporter::parse(bytes)
                                                           : asADI(ADXLogbookImporter::parse(bytes));
        const auto* back = std::get_if<ADIFImportPreview>(&again);
        VELMO_FUZZ_CHECK(back && back->contacts.size() == preview->contacts.size());
        VELMO_FUZZ_CHECK(back->ignoredFieldNames.isEmpty());
        for (qsizetype i = 0; i < back->contacts.size(); ++i) {
            LocalQSO actual = back->contacts[i];
            actual.id = preview->contacts[i].id;
            VELMO_FUZZ_CHECK(actual == preview->contacts[i] && actual.notes == preview->contacts[i].notes);
        }
    }
    return 0;
}
