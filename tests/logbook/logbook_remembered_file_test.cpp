// The store remembers the last file it read or wrote and skips decoding those bytes again. Whatever happened
// before, a load must give exactly what a fresh decode of the same file gives.
#include "logbook/adif/adif_export.h"
#include "logbook/adif/adif_import.h"
#include "logbook/adif/adx_import.h"
#include "logbook/file/local_logbook_store.h"
#include "logbook/file/logbook_json.h"
#include "logbook_test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <random>

namespace velmo::logbook_remembered_file_test
{
namespace
{
using namespace logbook_test;

// Texts as an operator might give them: accents in both canonical forms, a symbol outside the basic plane,
// escapes the JSON form writes specially.
const QString notes[] = {
    QString(),
    QStringLiteral("Dipole at 8 m"),
    QString::fromUtf8("tr\u00e8s bien"),
    QString::fromUtf8("tre\u0300s bien"),
    QString::fromUtf8("\U0001F4FB portable"),
    QStringLiteral("line one\nline two \"quoted\" back\\slash /slash"),
    QString::fromUtf8("zero\u200bwidth, no-break\u00a0space, line\u2028separator"),
};
// What only another program's file may hold (the form refuses it): half of a surrogate pair.
const QString halfPair = QStringLiteral("half ") + QChar(0xD83D) + QStringLiteral(" a pair");
// Notes ADI can carry: its export writes every line break as CR LF.
const QString adiNotes[] = {
    QStringLiteral("ascii"),
    QStringLiteral("line one\nline two"),
    QStringLiteral("line one\r\nline two"),
    QStringLiteral("lone\rCR"),
    QStringLiteral("blank\n\nline & <tag> 'q' \"dq\""),
    QStringLiteral("trailing break\r\n"),
};
// The modes input() draws from; other is among them so that contacts() can attach an imported ADIF
// mode and submode.
const QSOMode modes[] = {QSOMode::ssb, QSOMode::cw, QSOMode::ft8, QSOMode::ft4, QSOMode::other};

// Draws every random value from one Mersenne Twister seeded by the test, so a seed replays the
// same contacts and operations. The order of the draws is part of that sequence, so adding or
// moving a call to below() changes every later step for that seed.
class RandomLogbook
{
  public:
    explicit RandomLogbook(unsigned seed) : random_(seed) {}

    // Returns a uniform integer from 0 to count - 1; count must be at least 1.
    int below(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }

    // Whole days from 1960 (before the epoch) to 2030, and a time of day to the millisecond.
    QDateTime time() { return utc(1960, 1, 1).addDays(below(70 * 365)).addMSecs(qint64(below(86'400'000))); }
    // Builds an entry as the form would receive it. The callsign has a random digit and letter,
    // and the frequency is MHz text with six decimals: 14 and 740 give "14.000740". The sent
    // report is empty half the time, and the notes come from either list.
    LocalQSOInput input()
    {
        // The elements of a braced list are evaluated left to right, so the draws happen in a
        // fixed order and a seed always gives the same entry.
        return LocalQSOInput{
            time(),
            QStringLiteral("K%1AB%2").arg(below(10)).arg(QChar(u'A' + below(26))),
            QStringLiteral("%1.0%2").arg(7 + below(21)).arg(below(100'000), 5, 10, QChar(u'0')),
            modes[below(5)],
            below(2) ? QStringLiteral("-%1").arg(below(25)) : QString(),
            QStringLiteral("+%1").arg(below(10)),
            below(2) ? QStringLiteral("G90") : QString::fromUtf8("IC-705 \u00e9"),
            below(2) ? notes[below(std::size(notes))] : adiNotes[below(std::size(adiNotes))]};
    }
    // Contacts as another program's file would give them, some with an imported mode.
    QList<LocalQSO> contacts(bool asciiOnly)
    {
        QList<LocalQSO> list;
        // Makes one to three contacts: i starts at 0, 1 or 2 and counts down to 0 inclusive.
        for (int i = below(3); i >= 0; --i) {
            // std::get throws bad_variant_access if the result holds anything but a contact, so an
            // input that makeContact refuses ends the test.
            LocalQSO qso = std::get<LocalQSO>(
                LocalLogbookStore::makeContact(QUuid::createUuid(), input(), std::nullopt, true));
            // About one contact in eight gets a lone high surrogate in its notes, which only
            // another program's file could hold.
            if (below(8) == 0)
                qso.notes = halfPair;
            if (asciiOnly) {
                // ADI lists get ASCII notes and radio so the ADI export can carry them; this also
                // replaces any half-pair note set just above.
                qso.notes = adiNotes[below(std::size(adiNotes))];
                qso.radioModel = QStringLiteral("ascii");
            }
            // Half the contacts of mode other carry an imported mode and submode, as an ADIF
            // import would give them.
            if (qso.mode == QSOMode::other && below(2)) {
                qso.originalADIFMode = QStringLiteral("MFSK");
                qso.originalADIFSubmode = QStringLiteral("Q65");
            }
            list.append(qso);
        }
        return list;
    }

  private:
    std::mt19937 random_;
};

// Each test gets a fresh temporary folder and a store on a file inside it that does not exist yet.
// freshDecode() is the reference that every store result is compared against.
class RememberedLogbookFile : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("logbook-v1.json"));
    LocalLogbookStore store{path};

    // Decodes the bytes on disk through the static previewBackup rather than through store, so
    // what the store remembers plays no part. A missing file counts as an empty list, as the store
    // reports it.
    QList<LocalQSO> freshDecode() const
    {
        QFile file(path);
        if (!file.exists())
            return {};
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return value(LocalLogbookStore::previewBackup(file.readAll()));
    }
    QList<LocalQSO> current() const { return value(store.load()); }
    // Exports the contacts in the chosen ADIF format, parses them back and merges the result. The
    // merge therefore sees contacts as they come back from that format, for example with the CR LF
    // line breaks ADI writes.
    void importADIF(const QList<LocalQSO>& contacts, ADIFExportFormat format, const char* step)
    {
        const auto exported = ADIFLogbookExporter::exportContacts(contacts, format);
        if (!std::holds_alternative<QByteArray>(exported))
            return; // a text the format cannot hold: nothing to import
        const QByteArray& bytes = std::get<QByteArray>(exported);
        const QList<LocalQSO> read = format == ADIFExportFormat::adi
                                         ? value(ADILogbookImporter::parse(bytes)).contacts
                                         : value(ADXLogbookImporter::parse(bytes)).contacts;
        // Any successful merge must already equal a fresh decode of the file it left behind.
        check(store.merge(read), step);
    }
    void restoreBackup(const QByteArray& bytes, const char* step)
    {
        check(store.merge(value(LocalLogbookStore::previewBackup(bytes))), step);
    }
    // Only a successful merge is compared. An error, such as a conflicting contact or a full
    // logbook, is an allowed outcome of a random step, and the loop still compares the next load
    // afterwards.
    void check(const LogbookResult<LocalLogbookMergeResult>& result, const char* step)
    {
        if (const auto* merged = std::get_if<LocalLogbookMergeResult>(&result)) {
            EXPECT_EQ(exactly(merged->contacts), exactly(freshDecode())) << step;
        }
    }
    // The same check for add, update and remove, which return the whole list.
    void check(const LogbookResult<QList<LocalQSO>>& result, const char* step)
    {
        if (const auto* contacts = std::get_if<QList<LocalQSO>>(&result)) {
            EXPECT_EQ(exactly(*contacts), exactly(freshDecode())) << step;
        }
    }
};

TEST_F(RememberedLogbookFile, EveryLoadEqualsAFreshDecodeAfterAnySequenceOfChanges)
{
    // Three seeds, each starting with no file, run 120 random steps each.
    for (const unsigned seed : {1u, 2u, 3u}) {
        RandomLogbook random(seed);
        // The same store object carries on across seeds, so after this removal its remembered file
        // must notice that the file is gone.
        QFile::remove(path);
        for (int step = 0; step < 120; ++step) {
            const QList<LocalQSO> before = current();
            // With an empty logbook only add can run, since edit and remove pick from the current
            // list; operation 7 falls to default and is a plain load.
            const int operation = before.isEmpty() ? 0 : random.below(8);
            const char* name = "";
            switch (operation) {
            case 0: {
                name = "add";
                const auto added = store.add(random.input());
                check(added, name);
                // The new contact goes where appending it and sorting the whole list would put it.
                const QList<LocalQSO> after = value(added);
                // Builds the expected list: the old one plus every contact whose id is new,
                // stable-sorted newest first. A new contact that ties on its start time lands
                // after the older entries with that start.
                QList<LocalQSO> sorted = before;
                for (const LocalQSO& contact : after)
                    if (std::none_of(before.begin(), before.end(),
                                     [&](const LocalQSO& c) { return c.id == contact.id; }))
                        sorted.append(contact);
                std::stable_sort(sorted.begin(), sorted.end(), [](const LocalQSO& a, const LocalQSO& b) {
                    return a.startedAt.toMSecsSinceEpoch() > b.startedAt.toMSecsSinceEpoch();
                });
                EXPECT_EQ(exactly(after), exactly(sorted)) << name;
                break;
            }
            case 1: {
                name = "edit";
                // Half the time the edit keeps the old callsign, and half the time the old start,
                // so edits that change only other fields are covered.
                const LocalQSO& old = before[random.below(int(before.size()))];
                LocalQSOInput changed = random.input();
                changed.callsign = random.below(2) ? old.callsign : changed.callsign;
                changed.startedAt = random.below(2) ? old.startedAt : changed.startedAt;
                // The third argument is drawn at random so both of its values are exercised.
                check(store.update(old.id, changed, random.below(2) == 1), name);
                break;
            }
            case 2:
                name = "remove";
                check(store.remove(before[random.below(int(before.size()))].id), name);
                break;
            case 3:
                name = "ADI import";
                importADIF(random.contacts(true), ADIFExportFormat::adi, name);
                break;
            case 4:
                name = "ADX import";
                importADIF(random.contacts(false), ADIFExportFormat::adx, name);
                break;
            case 5:
                name = "backup restore";
                // Encodes random contacts as a logbook file and merges them as a restored backup.
                restoreBackup(LogbookJSON::encodeFile(random.contacts(false)), name);
                break;
            case 6: {
                // The logbook's own export and backup, read back in, add nothing: every contact each format
                // can export.
                name = "own export and backup";
                // Only contacts the format can export one by one are exported together; a logbook
                // with none of them skips that format.
                for (const ADIFExportFormat format : {ADIFExportFormat::adi, ADIFExportFormat::adx}) {
                    QList<LocalQSO> exportable;
                    for (const LocalQSO& contact : before)
                        if (std::holds_alternative<QByteArray>(
                                ADIFLogbookExporter::exportContacts({contact}, format)))
                            exportable.append(contact);
                    if (exportable.isEmpty())
                        continue;
                    const auto exported = ADIFLogbookExporter::exportContacts(exportable, format);
                    const QByteArray& bytes = std::get<QByteArray>(exported);
                    const auto read = format == ADIFExportFormat::adi
                                          ? value(ADILogbookImporter::parse(bytes)).contacts
                                          : value(ADXLogbookImporter::parse(bytes)).contacts;
                    // Every exportable contact is already in the logbook, so the merge imports
                    // none and skips each one.
                    const LocalLogbookMergeResult merged = value(store.merge(read));
                    EXPECT_EQ(merged.importedCount, 0)
                        << name << " " << qPrintable(ADIFExportFormats::rawValue(format));
                    EXPECT_EQ(merged.skippedCount, exportable.size()) << name;
                }
                // The store's own backup, previewed and merged back in, adds nothing either.
                EXPECT_EQ(
                    value(store.merge(value(LocalLogbookStore::previewBackup(value(store.exportBackup())))))
                        .importedCount,
                    0)
                    << name;
                break;
            }
            default:
                name = "load";
                break;
            }
            // ASSERT stops a seed at its first difference and reports the seed, the step and the
            // operation before it.
            ASSERT_EQ(exactly(current()), exactly(freshDecode()))
                << "seed " << seed << ", step " << step << ", after " << name;
        }
    }
}

} // namespace
} // namespace velmo::logbook_remembered_file_test
