// The ADX reader over arbitrary bytes: an accepted file gives valid contacts within the limits, and they
// export as ADX and read back to exactly the same contacts.
#include "fuzz_check.h"

#include "logbook/adif/adif_export.h"
#include "logbook/adif/adx_import.h"
#include "logbook/file/local_logbook_store.h"

using namespace velmo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto read = ADXLogbookImporter::parse(fuzz::bytes(data, size));
    const auto* preview = std::get_if<ADIFImportPreview>(&read);
    if (!preview)
        return 0;
    VELMO_FUZZ_CHECK(!preview->contacts.isEmpty());
    VELMO_FUZZ_CHECK(preview->contacts.size() <= LocalLogbookStore::maximumContacts);
    for (const LocalQSO& contact : preview->contacts)
        VELMO_FUZZ_CHECK(LocalLogbookStore::isValid(contact));

    const auto exported = ADIFLogbookExporter::exportContacts(preview->contacts, ADIFExportFormat::adx);
    // What an XML parser delivered, XML can hold again.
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
