// One verdict for a value at every way in, and the round trips it makes: a contact this program stores comes
// back from its own backup, ADI and ADX export exactly as stored; a value only an earlier build let in (an
// imported mode in lower case or with spaces, a radio note with spaces or breaks at its ends) comes back from
// each of them as every way in takes it, the same from all three, and is known again in the logbook it left.
#include "logbook/adif/adif_export.h"
#include "logbook/adif/adif_import.h"
#include "logbook/adif/adx_import.h"
#include "logbook/contact/contact_text_rules.h"
#include "logbook/file/local_logbook_store.h"
#include "logbook/file/logbook_json.h"
#include "logbook_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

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
    // As every way in takes them, where that differs from what the earlier build kept.
    std::optional<std::optional<QString>> takenMode = {}, takenSubmode = {};
    std::optional<QString> takenRadioModel = {};
};

std::optional<QString> text(const char* value)
{
    return QString::fromLatin1(value);
}

const std::optional<QString> none;

// Each a contact of its own call sign, as an earlier build's logbook file held it.
const Odd oddValues[] = {
    {"plain FT8", QSOMode::ft8, none, none, "G90", "line one\nline two"},
    {"Other without an imported mode", QSOMode::other, none, none, "G90", ""},
    {"Other, an empty imported mode with a submode", QSOMode::other, text(""), text("Q65"), "G90", ""},
    {"Other, lower-case imported mode and submode", QSOMode::other, text("mfsk"), text("q65"), "G90", "",
     text("MFSK"), text("Q65")},
    {"Other, a lower-case imported mode alone", QSOMode::other, text("q65"), none, "G90", "", text("Q65")},
    {"Other, an imported mode with a trailing space", QSOMode::other, text("MFSK "), none, "G90", "",
     text("MFSK")},
    {"FT8 beside an imported mode and submode", QSOMode::ft8, text("MFSK"), text("Q65"), "G90", ""},
    {"FT4 beside an imported mode and submode", QSOMode::ft4, text("MFSK"), text("FT4"), "G90", ""},
    {"Other, an imported mode the logbook names", QSOMode::other, text("SSB"), none, "G90", ""},
    {"Other, an imported MFSK FT4", QSOMode::other, text("MFSK"), text("FT4"), "G90", ""},
    {"Other, a submode without a mode", QSOMode::other, none, text("Q65"), "G90", ""},
    {"Other, spaces around the imported texts", QSOMode::other, text(" SSB "), text(" USB"), "G90", "",
     text("SSB"), text("USB")},
    {"Other, an imported mode written as the logbook's", QSOMode::other, text("Other"), none, "G90", "",
     text("OTHER")},
    {"Other, an imported mode of spaces and an empty submode", QSOMode::other, text("  "), text(""), "", "",
     text("")},
    {"radio note with a trailing space", QSOMode::ft8, none, none, "G90 ", "", {}, {}, "G90"},
    {"radio note with spaces and breaks around it", QSOMode::ft8, none, none, " G90\r\n", "", {}, {}, "G90"},
    {"radio note of spaces only", QSOMode::cw, none, none, "   ", "", {}, {}, ""},
    {"notes with a lone CR and a CR LF", QSOMode::ssb, none, none, "G90", "one\r\ntwo\rthree\n"},
};

// As the earlier build kept them, or as every way in takes them.
QList<LocalQSO> oddContacts(bool taken)
{
    QList<LocalQSO> list;
    int n = 0;
    for (const Odd& odd : oddValues) {
        LocalQSO qso = contact(QStringLiteral("K%1ODD").arg(n), utc(2024, 3, 1, 14, n));
        qso.id = QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
        ++n;
        qso.mode = odd.mode;
        qso.originalADIFMode = taken ? odd.takenMode.value_or(odd.originalMode) : odd.originalMode;
        qso.originalADIFSubmode =
            taken ? odd.takenSubmode.value_or(odd.originalSubmode) : odd.originalSubmode;
        qso.radioModel = taken ? odd.takenRadioModel.value_or(odd.radioModel) : odd.radioModel;
        qso.notes = odd.notes;
        EXPECT_TRUE(LocalLogbookStore::isValid(qso)) << odd.what;
        list.append(qso);
    }
    return list;
}

QList<LocalQSO> newestFirst(QList<LocalQSO> contacts)
{
    std::reverse(contacts.begin(), contacts.end());
    return contacts;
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

// The contacts back from an export and the reader of its format, given the ids they went out with (a reader
// makes new ones).
QList<LocalQSO> exportedAndRead(const QList<LocalQSO>& contacts, ADIFExportFormat format)
{
    const auto read = imported(value(ADIFLogbookExporter::exportContacts(contacts, format)), format);
    EXPECT_TRUE(std::holds_alternative<ADIFImportPreview>(read)) << std::get<QString>(read).toStdString();
    if (!std::holds_alternative<ADIFImportPreview>(read))
        return {};
    const ADIFImportPreview& preview = std::get<ADIFImportPreview>(read);
    EXPECT_TRUE(preview.ignoredFieldNames.isEmpty());
    EXPECT_EQ(preview.contacts.size(), contacts.size());
    QList<LocalQSO> back = preview.contacts;
    for (qsizetype i = 0; i < back.size() && i < contacts.size(); ++i) {
        EXPECT_NE(back[i].id, contacts[i].id);
        back[i].id = contacts[i].id;
    }
    return back;
}

QList<LocalQSO> withLineFeeds(QList<LocalQSO> contacts)
{
    for (LocalQSO& contact : contacts)
        contact.notes = ContactTextRules::withLineFeeds(contact.notes);
    return contacts;
}

TEST(ADIFRoundTrip, OneVerdictAtTheRestoreAndBothImportsAndEveryValueThisBuildStoresComesBackAsStored)
{
    QTemporaryDir dir;
    // The logbook an earlier build wrote: values the rule takes, some of them no way in now gives.
    const QString earlierPath = dir.filePath(QStringLiteral("earlier/logbook-v1.json"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("earlier"))));
    {
        QFile file(earlierPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(LogbookJSON::encodeFile(newestFirst(oddContacts(false))));
    }
    const LocalLogbookStore earlier(earlierPath);
    const QList<LocalQSO> kept = value(earlier.load());
    ASSERT_EQ(exactly(kept), exactly(newestFirst(oddContacts(false))));
    const QList<LocalQSO> taken = newestFirst(oddContacts(true));

    // Its backup restores as every way in takes each value; its exports read back the same.
    const QByteArray backup = value(earlier.exportBackup());
    const QList<LocalQSO> restored = value(LocalLogbookStore::previewBackup(backup));
    for (qsizetype i = 0; i < taken.size(); ++i)
        EXPECT_EQ(exactly({restored.value(i)}), exactly({taken[i]})) << what(taken[i]) << " restored";
    for (const ADIFExportFormat format : {ADIFExportFormat::adi, ADIFExportFormat::adx}) {
        SCOPED_TRACE(ADIFExportFormats::rawValue(format).toStdString());
        const QList<LocalQSO> back = exportedAndRead(kept, format);
        const QList<LocalQSO> expected = format == ADIFExportFormat::adi ? withLineFeeds(taken) : taken;
        for (qsizetype i = 0; i < taken.size(); ++i)
            EXPECT_EQ(exactly({back.value(i)}), exactly({expected[i]})) << what(taken[i]);
        // Into the logbook it left, each is known again, never a conflict, and nothing is written.
        const LocalLogbookMergeResult again = value(earlier.merge(back));
        EXPECT_EQ(again.importedCount, 0);
        EXPECT_EQ(again.skippedCount, taken.size());
    }
    const QByteArray before = [&] {
        QFile file(earlierPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const LocalLogbookMergeResult same = value(earlier.merge(restored));
    EXPECT_EQ(same.importedCount, 0);
    EXPECT_EQ(same.skippedCount, taken.size());
    EXPECT_EQ(exactly(value(earlier.load())), exactly(kept)) << "the stored contacts are left as they are";
    {
        QFile file(earlierPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
    }

    // Restored into a logbook of this build, every value comes back from its backup and both exports exactly
    // as stored.
    const LocalLogbookStore current(dir.filePath(QStringLiteral("current/logbook-v1.json")));
    ASSERT_EQ(value(current.merge(restored)).importedCount, taken.size());
    const QList<LocalQSO> stored = value(current.load());
    EXPECT_EQ(exactly(stored), exactly(taken));
    EXPECT_EQ(exactly(value(LocalLogbookStore::previewBackup(value(current.exportBackup())))),
              exactly(stored));
    for (const ADIFExportFormat format : {ADIFExportFormat::adi, ADIFExportFormat::adx}) {
        SCOPED_TRACE(ADIFExportFormats::rawValue(format).toStdString());
        const QList<LocalQSO> expected = format == ADIFExportFormat::adi ? withLineFeeds(stored) : stored;
        EXPECT_EQ(exactly(exportedAndRead(stored, format)), exactly(expected));
        const LocalLogbookMergeResult again = value(current.merge(exportedAndRead(stored, format)));
        EXPECT_EQ(again.importedCount, 0);
        EXPECT_EQ(again.skippedCount, stored.size());
    }
}

} // namespace
} // namespace velmo::adif_round_trip_test
