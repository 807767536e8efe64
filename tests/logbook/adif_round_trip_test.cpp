// Every contact the logbook accepts comes back from its own ADI and ADX export as it was stored: a backup may
// bring values the program's forms never write, and one such contact must neither be changed on the way
// nor keep the others of the file from coming back.
#include "logbook/adif/adif_export.h"
#include "logbook/adif/adif_import.h"
#include "logbook/adif/adx_import.h"
#include "logbook/contact/contact_text_rules.h"
#include "logbook/file/local_logbook_store.h"
#include "logbook_test_support.h"

#include <QTemporaryDir>

namespace velmo::adif_round_trip_test
{
namespace
{
using namespace logbook_test;

struct Odd {
    const char* what;
    QSOMode mode;
    std::optional<QString> originalMode;
    std::optional<QString> originalSubmode;
    QString radioModel;
    QString notes;
};

std::optional<QString> text(const char* value)
{
    return QString::fromLatin1(value);
}

const std::optional<QString> none;

// Each a contact of its own call sign; the first two are what the forms and the importer write.
const Odd oddValues[] = {
    {"plain FT8", QSOMode::ft8, none, none, "G90", "line one\nline two"},
    {"Other without an imported mode", QSOMode::other, none, none, "G90", ""},
    {"Other, an empty imported mode with a submode", QSOMode::other, text(""), text("Q65"), "G90", ""},
    {"Other, lower-case imported mode and submode", QSOMode::other, text("mfsk"), text("q65"), "G90", ""},
    {"Other, a lower-case imported mode alone", QSOMode::other, text("q65"), none, "G90", ""},
    {"FT8 beside an imported mode and submode", QSOMode::ft8, text("MFSK"), text("Q65"), "G90", ""},
    {"FT4 beside an imported mode and submode", QSOMode::ft4, text("MFSK"), text("FT4"), "G90", ""},
    {"Other, an imported mode the logbook names", QSOMode::other, text("SSB"), none, "G90", ""},
    {"Other, an imported MFSK FT4", QSOMode::other, text("MFSK"), text("FT4"), "G90", ""},
    {"Other, a submode without a mode", QSOMode::other, none, text("Q65"), "G90", ""},
    {"Other, spaces around the imported texts", QSOMode::other, text(" SSB "), text(" USB"), "G90", ""},
    {"Other, an imported mode written as the logbook's", QSOMode::other, text("Other"), none, "G90", ""},
    {"Other, an imported mode of spaces and an empty submode", QSOMode::other, text("  "), text(""), "", ""},
    {"radio note with a trailing space", QSOMode::ft8, none, none, "G90 ", ""},
    {"radio note with spaces and breaks around it", QSOMode::ft8, none, none, " G90\r\n", ""},
    {"radio note of spaces only", QSOMode::cw, none, none, "   ", ""},
    {"notes with a lone CR and a CR LF", QSOMode::ssb, none, none, "G90", "one\r\ntwo\rthree\n"},
};

QList<LocalQSO> oddContacts()
{
    QList<LocalQSO> list;
    int n = 0;
    for (const Odd& odd : oddValues) {
        LocalQSO qso = contact(QStringLiteral("K%1ODD").arg(n), utc(2024, 3, 1, 14, n));
        ++n;
        qso.mode = odd.mode;
        qso.originalADIFMode = odd.originalMode;
        qso.originalADIFSubmode = odd.originalSubmode;
        qso.radioModel = odd.radioModel;
        qso.notes = odd.notes;
        EXPECT_TRUE(LocalLogbookStore::isValid(qso)) << odd.what;
        list.append(qso);
    }
    return list;
}

const char* what(const LocalQSO& contact)
{
    return oddValues[contact.callsign.mid(1, contact.callsign.size() - 4).toInt()].what;
}

std::variant<ADIFImportPreview, QString> imported(const QByteArray& bytes, ADIFExportFormat format)
{
    if (format == ADIFExportFormat::adi) {
        auto read = ADILogbookImporter::parse(bytes);
        if (auto* failure = std::get_if<ADIImportError>(&read))
            return message(*failure);
        return std::get<ADIFImportPreview>(read);
    }
    auto read = ADXLogbookImporter::parse(bytes);
    if (auto* failure = std::get_if<ADXImportError>(&read))
        return message(*failure);
    return std::get<ADIFImportPreview>(read);
}

TEST(ADIFRoundTrip, EveryContactABackupBringsComesBackFromItsOwnExport)
{
    QTemporaryDir dir;
    // The backup, as another logbook wrote it, restored into this one.
    LocalLogbookStore other(dir.filePath(QStringLiteral("other/logbook-v1.json")));
    ASSERT_EQ(value(other.merge(oddContacts())).importedCount, int(std::size(oddValues)));
    const QByteArray backup = value(other.exportBackup());
    const LocalLogbookStore source(dir.filePath(QStringLiteral("source/logbook-v1.json")));
    ASSERT_EQ(value(source.merge(value(LocalLogbookStore::previewBackup(backup)))).importedCount,
              std::size(oddValues));
    const QList<LocalQSO> stored = value(source.load());

    for (const ADIFExportFormat format : {ADIFExportFormat::adi, ADIFExportFormat::adx}) {
        SCOPED_TRACE(ADIFExportFormats::rawValue(format).toStdString());
        const auto read = imported(value(ADIFLogbookExporter::exportContacts(stored, format)), format);
        ASSERT_TRUE(std::holds_alternative<ADIFImportPreview>(read)) << std::get<QString>(read).toStdString();
        const ADIFImportPreview& preview = std::get<ADIFImportPreview>(read);
        EXPECT_TRUE(preview.ignoredFieldNames.isEmpty());
        ASSERT_EQ(preview.contacts.size(), stored.size());
        // Field by field as stored, but for the new id and, in ADI, notes' line breaks as LF.
        for (qsizetype i = 0; i < stored.size(); ++i) {
            LocalQSO expected = stored[i];
            if (format == ADIFExportFormat::adi)
                expected.notes = ContactTextRules::withLineFeeds(expected.notes);
            LocalQSO back = preview.contacts[i];
            EXPECT_NE(back.id, expected.id);
            back.id = expected.id;
            EXPECT_EQ(exactly({back}), exactly({expected})) << what(stored[i]);
        }

        // Into an empty logbook every contact comes back; into the logbook it left, each is known again.
        const LocalLogbookStore empty(dir.filePath(
            QStringLiteral("empty-%1/logbook-v1.json").arg(ADIFExportFormats::rawValue(format))));
        const LocalLogbookMergeResult fresh = value(empty.merge(preview.contacts));
        EXPECT_EQ(fresh.importedCount, stored.size());
        EXPECT_EQ(fresh.skippedCount, 0);
        const QList<LocalQSO> reloaded = value(empty.load());
        ASSERT_EQ(reloaded.size(), stored.size());
        for (qsizetype i = 0; i < stored.size(); ++i)
            EXPECT_TRUE(LocalQSOContent(reloaded[i]) == LocalQSOContent(stored[i])) << what(stored[i]);
        const LocalLogbookMergeResult again = value(source.merge(preview.contacts));
        EXPECT_EQ(again.importedCount, 0);
        EXPECT_EQ(again.skippedCount, stored.size());
    }
}

} // namespace
} // namespace velmo::adif_round_trip_test
