/*
 * Tests the logbook file store against logbook-v1.json in a temporary folder: loading, adding,
 * editing, removing, merging and backups. After each step it checks the file's bytes, permissions,
 * checksum, schema and limits. The fixture writes files directly: seed() writes a valid schema 2
 * archive with its checksum, and writeArchive() lets a test choose the schema and checksum. That
 * way a case can set up a file as another writer would leave it before it calls the store.
 * Wherever a write must be refused, the test compares the file's bytes before and after.
 */
#include "logbook/file/local_logbook_store.h"
#include "logbook/file/logbook_json.h"
#include "logbook_test_support.h"
#include "support/durable_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace velmo::logbook_store_test
{
namespace
{
using namespace logbook_test;

// The checksum text for an empty contact list; both a missing file's backup and
// LogbookJSON::checksum({}) must give it.
const QString emptyListChecksum =
    QStringLiteral("4f53cda18c2baa0c0354bb5f9a3ecbe5ed12ab4d8e11ba873c2f11161202b945");

// A form entry at 14.074 MHz, FT8, on a G90, with empty reports and notes; only the callsign and
// start vary.
LocalQSOInput input(const QString& callsign, QDateTime startedAt = utc(2024, 3, 1, 14, 5))
{
    return LocalQSOInput{startedAt, callsign,  QStringLiteral("14.074"), QSOMode::ft8,
                         QString(), QString(), QStringLiteral("G90"),    QString()};
}

class LogbookStore : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    // The file sits in a folder that does not exist yet and has a space in its name, so the store
    // must create the folder on its first write.
    QString path = dir.filePath(QStringLiteral("Velmo Varovoz/logbook-v1.json"));
    LocalLogbookStore store{path};

    QByteArray fileBytes() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeFile(const QByteArray& bytes) const
    {
        // Creates the folder first, because nothing exists under the fixture path until something
        // writes.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // A file as another writer might leave it: schema, contacts and checksum chosen by the test.
    void writeArchive(int schema, const QList<LocalQSO>& contacts, const std::optional<QString>& checksum)
    {
        // Starts from the store's own encoding with an empty checksum, then replaces schemaVersion
        // and either sets or removes the checksum.
        QJsonObject root = QJsonDocument::fromJson(LogbookJSON::encodeArchive(contacts, QString())).object();
        root.insert(QStringLiteral("schemaVersion"), schema);
        if (checksum)
            root.insert(QStringLiteral("checksum"), *checksum);
        else
            root.remove(QStringLiteral("checksum"));
        writeFile(QJsonDocument(root).toJson());
    }
    void seed(const QList<LocalQSO>& contacts)
    {
        // A valid schema 2 file: the contacts together with the checksum computed over them.
        writeFile(LogbookJSON::encodeArchive(contacts, LogbookJSON::checksum(contacts)));
    }
};

TEST_F(LogbookStore, MissingFileIsAnEmptyLogbookAndNothingIsCreated)
{
    // A missing file loads as empty and is not created, yet its backup is still a full schema 2
    // document.
    EXPECT_TRUE(value(store.load()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
    const QJsonObject backup = QJsonDocument::fromJson(value(store.exportBackup())).object();
    EXPECT_EQ(backup.value("schemaVersion").toInt(), 2);
    EXPECT_TRUE(backup.value("contacts").toArray().isEmpty());
    EXPECT_EQ(backup.value("checksum").toString(), emptyListChecksum);
    EXPECT_EQ(LogbookJSON::checksum({}), emptyListChecksum);
}

// Once the new file is renamed into place the save has happened; a failed flush of the folder after it
// must not make the page report a failure while the file holds the new list.
TEST_F(LogbookStore, AFailedFolderFlushAfterTheRenameStillCountsAsSaved)
{
    ASSERT_EQ(value(store.add(input(QStringLiteral("K1ABC")))).size(), 1);
    // Makes every folder flush fail for the next add only. Resetting to nullptr right afterwards
    // keeps later steps flushing normally.
    DurableFiles::setFolderSyncForTesting([](const QString&) { return false; });
    const auto added = store.add(input(QStringLiteral("K2ABC")));
    DurableFiles::setFolderSyncForTesting(nullptr);
    EXPECT_FALSE(error(added));
    EXPECT_EQ(value(added).size(), 2);
    EXPECT_TRUE(value(store.load()) == value(added));
}

TEST_F(LogbookStore, AddWritesAPrivateSchema2FileWithTheNormalisedContact)
{
    // The callsign is trimmed and upper-cased before it is stored.
    const QList<LocalQSO> list = value(store.add(input(QStringLiteral(" dl/ab1cd "))));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].callsign, "DL/AB1CD");
    EXPECT_EQ(value(store.load()), list);

    const QJsonObject root = QJsonDocument::fromJson(fileBytes()).object();
    // QJsonObject keeps its keys sorted, so this checks that exactly these three top-level keys
    // are present.
    EXPECT_EQ(root.keys(), (QStringList{"checksum", "contacts", "schemaVersion"}));
    EXPECT_EQ(root.value("schemaVersion").toInt(), 2);
    EXPECT_EQ(root.value("checksum").toString(), LogbookJSON::checksum(list));
    // The written file puts spaces around each colon and escapes the slash as \/.
    EXPECT_TRUE(fileBytes().contains("\"callsign\" : \"DL\\/AB1CD\""));

    struct stat info {
    };
    // The file is readable and writable by its owner only (0600), and the folder the store created
    // is 0700.
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// A write killed before its rename leaves its temporary beside the file; the next write clears both the
// writer's names and those of earlier builds, and nothing else.
TEST_F(LogbookStore, AWriteClearsTheTemporariesOfKilledWrites)
{
    ASSERT_FALSE(error(store.add(input(QStringLiteral("K1ABC")))));
    // Left-over names: the logbook's own name followed by .tmp- and the suffixes shown, plus the
    // writer's current temporary name.
    const QStringList stale{QStringLiteral("logbook-v1.json.tmp-6F1C0B2A-0004-4E5F-9A0B-C0FFEE000004"),
                            QStringLiteral("logbook-v1.json.tmp-a1B2c3"),
                            QFileInfo(DurableFiles::temporaryPathFor(path)).fileName()};
    // Names that must stay: a .tmp- name whose suffix has a dot, and temporaries that belong to
    // another file in the same folder.
    const QStringList kept{
        QStringLiteral("logbook-v1.json.tmp-notes.txt"), QStringLiteral("other.json.tmp-a1B2c3"),
        QFileInfo(DurableFiles::temporaryPathFor(QStringLiteral("other.json"))).fileName()};
    QDir folder(QFileInfo(path).absolutePath());
    for (const QString& name : stale + kept) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_FALSE(error(store.add(input(QStringLiteral("N2ABC")))));
    for (const QString& name : stale)
        EXPECT_FALSE(folder.exists(name)) << qPrintable(name);
    for (const QString& name : kept)
        EXPECT_TRUE(folder.exists(name)) << qPrintable(name);
}

TEST_F(LogbookStore, CanonicalListIsTheExactCompactForm)
{
    LocalQSO qso = contact(QStringLiteral("DL/AB1CD"), utc(2024, 3, 1, 14, 5, 9));
    qso.id = QUuid::fromString(QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));
    qso.notes = QString::fromUtf8("a\"b\\c\nd\re\tf\x01g\x1fh \u00e9/");
    qso.originalADIFSubmode = QStringLiteral("USB");
    EXPECT_EQ(LogbookJSON::canonicalContacts({qso}),
              QByteArray("[{\"callsign\":\"DL\\/AB1CD\",\"frequencyHz\":14074000,"
                         "\"id\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\",\"mode\":\"FT8\","
                         "\"notes\":\"a\\\"b\\\\c\\nd\\re\\tf\\u0001g\\u001fh \xc3\xa9\\/\","
                         "\"originalADIFSubmode\":\"USB\",\"radioModel\":\"G90\",\"receivedReport\":\"+05\","
                         "\"sentReport\":\"-10\",\"startedAt\":\"2024-03-01T14:05:09Z\"}]"));
    EXPECT_EQ(LogbookJSON::canonicalContacts({}), "[]");
}

TEST_F(LogbookStore, RefusesFilesThatAreNotAValidLogbook)
{
    const QList<LocalQSO> one{contact()};
    const QString good = LogbookJSON::checksum(one);
    LocalQSO lower = contact(QStringLiteral("k1abc"));
    const LocalQSO twin = one[0];
    // One over the 10,000-contact limit.
    const QList<LocalQSO> many = contacts(10'001);
    struct Case {
        const char* name;
        std::function<void()> write;
        LocalLogbookError expected;
    };
    const std::vector<Case> cases{
        {"empty file", [&] { writeFile(""); }, LocalLogbookError::invalidFile},
        {"null", [&] { writeFile("null"); }, LocalLogbookError::invalidFile},
        {"no schema", [&] { writeFile("{\"contacts\":[]}"); }, LocalLogbookError::invalidFile},
        {"schema 3", [&] { writeArchive(3, one, good); }, LocalLogbookError::unsupportedVersion},
        {"upper-case checksum", [&] { writeArchive(2, one, good.toUpper()); },
         LocalLogbookError::invalidFile},
        {"no checksum", [&] { writeArchive(2, one, std::nullopt); }, LocalLogbookError::invalidFile},
        {"stale checksum",
         [&] {
             LocalQSO changed = one[0];
             changed.notes = QStringLiteral("changed");
             // Reuses the checksum of the unchanged contact, so it no longer matches the contents.
             writeArchive(2, {changed}, good);
         },
         LocalLogbookError::invalidFile},
        {"lower-case call", [&] { writeArchive(2, {lower}, LogbookJSON::checksum({lower})); },
         LocalLogbookError::invalidFile},
        {"repeated id",
         [&] {
             // Both entries carry the same id under a matching checksum, so the repeat is the only
             // fault.
             writeArchive(2, {twin, twin}, LogbookJSON::checksum({twin, twin}));
         },
         LocalLogbookError::invalidFile},
        {"10,001 contacts", [&] { writeArchive(2, many, LogbookJSON::checksum(many)); },
         LocalLogbookError::invalidFile},
        {"fraction of a second", [&] { writeFile(fileBytes().replace("T14:05:00Z", "T14:05:00.5Z")); },
         LocalLogbookError::invalidFile},
        // UTF-8 has no form for half a pair: no build wrote one, and the logbook never takes its escape in.
        {"half a surrogate pair in the notes",
         [&] {
             LocalQSO half = one[0];
             half.notes = QStringLiteral("HALF");
             // Written as schema 1 with no checksum, so the byte edit below has no checksum to
             // break; the escaped lone surrogate is the only fault left.
             writeArchive(1, {half}, std::nullopt);
             writeFile(fileBytes().replace("HALF", "\\ud800"));
         },
         LocalLogbookError::invalidFile},
    };
    for (const auto& c : cases) {
        // Each case starts from a valid one-contact file and then overwrites it. Both load and add
        // must refuse with the expected error.
        seed(one);
        c.write();
        EXPECT_EQ(error(store.load()), c.expected) << c.name;
        EXPECT_EQ(error(store.add(input(QStringLiteral("N0CALL")))), c.expected) << c.name;
    }
}

// A logbook path that is a FIFO or a link to a device is refused as unreadable at once (never opened so that
// it blocks, never read to the size limit), and left as it is.
TEST_F(LogbookStore, APathThatIsNoRegularFileIsRefusedAtOnce)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    for (const char* kind : {"fifo", "link to /dev/zero"}) {
        SCOPED_TRACE(kind);
        QFile::remove(path);
        if (QByteArray(kind) == "fifo")
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
        // Both the read and the write are refused as unreadable, rather than blocking on the FIFO
        // or reading /dev/zero to the size limit.
        EXPECT_EQ(error(store.load()), LocalLogbookError::unreadable);
        EXPECT_EQ(error(store.add(input(QStringLiteral("N0CALL")))), LocalLogbookError::unreadable);
        struct stat status {
        };
        // lstat rather than stat, so the link itself is checked and shown to be still in place.
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0);
        EXPECT_TRUE(QByteArray(kind) == "fifo" ? S_ISFIFO(status.st_mode) : S_ISLNK(status.st_mode));
    }
}

TEST_F(LogbookStore, FileFailingItsChecksumIsNeverOverwritten)
{
    LocalQSO qso = contact();
    // A well-formed checksum text that does not match the contents.
    writeArchive(2, {qso}, QString(64, u'0'));
    const QByteArray before = fileBytes();
    EXPECT_EQ(error(store.add(input(QStringLiteral("N0CALL")))), LocalLogbookError::invalidFile);
    EXPECT_EQ(error(store.remove(qso.id)), LocalLogbookError::invalidFile);
    EXPECT_EQ(error(store.update(qso.id, input(QStringLiteral("N0CALL")))), LocalLogbookError::invalidFile);
    EXPECT_EQ(error(store.merge({contact(QStringLiteral("N1NEW"))})), LocalLogbookError::invalidFile);
    // None of the four refused writes changed the file.
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(LogbookStore, Schema1IsReadWithoutItsChecksumAndUpgradedByTheNextWrite)
{
    const QList<LocalQSO> old{contact()};
    // The checksum field of a schema 1 file is ignored, whatever it holds.
    writeArchive(1, old, QStringLiteral("not a checksum"));
    EXPECT_EQ(value(store.load()), old);
    // The first write rewrites the file as schema 2 with a checksum over the new list.
    const QList<LocalQSO> after = value(store.add(input(QStringLiteral("N0CALL"))));
    const QJsonObject root = QJsonDocument::fromJson(fileBytes()).object();
    EXPECT_EQ(root.value("schemaVersion").toInt(), 2);
    EXPECT_EQ(root.value("checksum").toString(), LogbookJSON::checksum(after));
}

TEST_F(LogbookStore, CanonicallyEquivalentTextKeepsItsStoredBytesInTheChecksum)
{
    // Written by another encoder with a decomposed accent: the checksum covers the scalars as stored.
    LocalQSO qso = contact();
    // An e followed by a combining acute accent, stored as is: the load keeps this decomposed
    // form.
    qso.notes = QString::fromUtf8("cafe\u0301");
    writeArchive(2, {qso}, LogbookJSON::checksum({qso}));
    EXPECT_EQ(value(store.load()).value(0).notes, QString::fromUtf8("cafe\u0301"));
    LocalQSO composed = qso;
    composed.notes = QString::fromUtf8("caf\u00e9");
    // A merge of the composed é counts as the same contact and is skipped.
    EXPECT_EQ(value(store.merge({composed})).skippedCount, 1);
}

// The store skips decoding a file it has already checked only while the bytes are exactly those it checked:
// a change made in place by someone else, of the same size and under the same checksum text, is seen.
TEST_F(LogbookStore, AnOutsideChangeIsSeenThoughTheFileKeepsItsSizeAndChecksum)
{
    const QList<LocalQSO> saved = value(store.add(input(QStringLiteral("K1ABC"))));
    ASSERT_EQ(value(store.load()), saved);
    QByteArray tampered = fileBytes();
    // The swap keeps the length, so the size and the stored checksum text are unchanged. Only
    // comparing the bytes reveals the change, which is then refused as a checksum mismatch.
    tampered.replace("K1ABC", "K1ABD");
    writeFile(tampered); // same file, same size, the old checksum
    EXPECT_EQ(error(store.load()), LocalLogbookError::invalidFile);
    EXPECT_EQ(error(store.add(input(QStringLiteral("N0CALL")))), LocalLogbookError::invalidFile);

    // Another writer's valid file of the same size is read as it is.
    LocalQSO other = saved[0];
    other.callsign = QStringLiteral("K1ABD");
    // A properly checksummed file of the same size must be read anew, not taken as the bytes
    // checked before.
    seed({other});
    ASSERT_EQ(fileBytes().size(), tampered.size());
    EXPECT_EQ(value(store.load()), QList<LocalQSO>{other});
}

TEST_F(LogbookStore, SizeLimitIsTenMillionBytes)
{
    LocalQSO qso = contact();
    QByteArray bytes = LogbookJSON::encodeArchive({qso}, LogbookJSON::checksum({qso}));
    // Pads with spaces to exactly maximumBytes, which still loads; one byte more is tooLarge, for
    // previewBackup too.
    bytes.append(QByteArray(LocalLogbookStore::maximumBytes - bytes.size(), ' '));
    writeFile(bytes);
    EXPECT_EQ(value(store.load()), QList<LocalQSO>{qso});
    writeFile(bytes + " ");
    EXPECT_EQ(error(store.load()), LocalLogbookError::tooLarge);
    EXPECT_EQ(error(LocalLogbookStore::previewBackup(bytes + " ")), LocalLogbookError::tooLarge);
}

TEST_F(LogbookStore, ContactsComeBackNewestFirstWithTiesInFileOrder)
{
    LocalQSO oldest = contact(QStringLiteral("OLD1"), utc(2024, 1, 1));
    LocalQSO tieA = contact(QStringLiteral("TIE1"), utc(2024, 2, 1));
    LocalQSO tieB = contact(QStringLiteral("TIE2"), utc(2024, 2, 1));
    LocalQSO newest = contact(QStringLiteral("NEW1"), utc(2024, 3, 1));
    seed({oldest, tieA, tieB, newest});
    // The file holds them oldest first. The load orders them newest first, and TIE1 and TIE2, with
    // equal starts, keep their order in the file.
    EXPECT_EQ(value(store.load()), (QList<LocalQSO>{newest, tieA, tieB, oldest}));
}

TEST_F(LogbookStore, EditAndRemoval)
{
    const QList<LocalQSO> added = value(store.add(input(QStringLiteral("K1ABC"))));
    const QUuid id = added[0].id;
    const QByteArray before = fileBytes();
    // The lower-case callsign normalises to the stored K1ABC, so the update changes nothing and
    // the file's bytes stay the same.
    LocalQSOInput same = input(QStringLiteral("k1abc"));
    EXPECT_EQ(value(store.update(id, same)), added);
    EXPECT_EQ(fileBytes(), before); // nothing changed, nothing written

    same.notes = QStringLiteral("second thoughts");
    EXPECT_EQ(value(store.update(id, same)).value(0).notes, "second thoughts");
    // An update with the invalid callsign K1 is refused with its own error.
    EXPECT_EQ(error(store.update(id, input(QStringLiteral("K1")))), LocalLogbookError::invalidCallsign);

    // Another window removed it first.
    LocalLogbookStore otherWindow(path);
    EXPECT_TRUE(value(otherWindow.remove(id)).isEmpty());
    EXPECT_EQ(error(store.update(id, same)), LocalLogbookError::notFound);
    EXPECT_EQ(error(store.remove(id)), LocalLogbookError::notFound);
}

TEST_F(LogbookStore, TenThousandContactsIsFull)
{
    // 9,999 stored plus one add reaches 10,000; the add after that is refused as full.
    seed(contacts(9'999));
    EXPECT_EQ(value(store.add(input(QStringLiteral("N10000")))).size(), 10'000);
    EXPECT_EQ(error(store.add(input(QStringLiteral("N10001")))), LocalLogbookError::full);
    EXPECT_EQ(value(store.load()).size(), 10'000);
}

TEST_F(LogbookStore, MergeSkipsKnownContactsAndRefusesConflictsWhole)
{
    const QList<LocalQSO> known = contacts(5);
    seed(known);
    const LocalQSO fresh = contact(QStringLiteral("N1NEW"), utc(2023, 6, 1));
    // The five known by id are skipped and one is imported. The new contact comes last in
    // newest-first order, so it is older than the five.
    const LocalLogbookMergeResult merged = value(store.merge(QList<LocalQSO>(known) << fresh));
    EXPECT_EQ(merged.importedCount, 1);
    EXPECT_EQ(merged.skippedCount, 5);
    EXPECT_EQ(merged.contacts.last(), fresh);
    EXPECT_EQ(value(store.load()), merged.contacts);

    const QByteArray before = fileBytes();
    LocalQSO changed = known[2];
    changed.notes = QStringLiteral("a different note");
    // Same id with a different note is a conflict, and the whole merge is refused, N2NEW included,
    // so the file keeps its bytes.
    EXPECT_EQ(error(store.merge({contact(QStringLiteral("N2NEW")), changed})),
              LocalLogbookError::conflictingContact);
    EXPECT_EQ(fileBytes(), before);

    // A backup merged into the logbook it came from writes nothing.
    const QList<LocalQSO> backup = value(LocalLogbookStore::previewBackup(value(store.exportBackup())));
    const LocalLogbookMergeResult again = value(store.merge(backup));
    EXPECT_EQ(again.importedCount, 0);
    EXPECT_EQ(again.skippedCount, 6);
    EXPECT_EQ(fileBytes(), before);

    // The same contacts under new ids (an ADIF file read twice), and twins within one list.
    QList<LocalQSO> renamed = backup;
    for (LocalQSO& qso : renamed)
        qso.id = QUuid::createUuid();
    LocalQSO twinA = contact(QStringLiteral("TWIN"));
    LocalQSO twinB = twinA;
    twinB.id = QUuid::createUuid();
    // The six backup contacts under new ids match by content and are skipped. Of the twins, one is
    // imported and the other skipped, giving 6 + 1 = 7 skipped.
    const LocalLogbookMergeResult third = value(store.merge(renamed << twinA << twinB));
    EXPECT_EQ(third.importedCount, 1);
    EXPECT_EQ(third.skippedCount, 7);
}

TEST_F(LogbookStore, MergeRefusesBadListsAndOverfilling)
{
    // An empty list, a repeated id and a lower-case callsign each make the whole list invalid.
    EXPECT_EQ(error(store.merge({})), LocalLogbookError::invalidFile);
    const LocalQSO qso = contact();
    EXPECT_EQ(error(store.merge({qso, qso})), LocalLogbookError::invalidFile);
    EXPECT_EQ(error(store.merge({contact(QStringLiteral("k1"))})), LocalLogbookError::invalidFile);

    seed(contacts(9'999));
    const QByteArray before = fileBytes();
    // 9,999 + 3 passes 10,000, so nothing is written, not even the one that would still fit.
    EXPECT_EQ(error(store.merge({contact(QStringLiteral("N1A")), contact(QStringLiteral("N2A")),
                                 contact(QStringLiteral("N3A"))})),
              LocalLogbookError::full);
    EXPECT_EQ(fileBytes(), before);
}

// ADI brings every line break of a note back as CR LF; a merge takes CR LF, a lone CR and LF as one line
// break, under a known id as under a new one, and keeps the stored note as it was.
TEST_F(LogbookStore, MergeTakesEveryFormOfALineBreakInNotesAsOne)
{
    LocalQSO stored = contact();
    stored.notes = QStringLiteral("line one\nline two\n");
    seed({stored});
    const QByteArray before = fileBytes();
    LocalQSO sameId = stored;
    sameId.notes = QStringLiteral("line one\r\nline two\r\n");
    LocalQSO crlf = sameId;
    crlf.id = QUuid::createUuid();
    LocalQSO loneCR = stored;
    loneCR.id = QUuid::createUuid();
    loneCR.notes = QStringLiteral("line one\rline two\r");
    // sameId matches the stored contact by id, while crlf and loneCR match it by content; all
    // three are skipped.
    const LocalLogbookMergeResult merged = value(store.merge({sameId, crlf, loneCR}));
    EXPECT_EQ(merged.importedCount, 0);
    EXPECT_EQ(merged.skippedCount, 3);
    // The stored note with LF breaks comes back unchanged, not as any of the incoming forms.
    EXPECT_EQ(exactly(merged.contacts), exactly({stored}));
    EXPECT_EQ(fileBytes(), before);

    // Another number of line breaks is another note.
    LocalQSO blankLine = crlf;
    blankLine.notes = QStringLiteral("line one\r\n\r\nline two\r\n");
    // The extra blank line makes different content, so it is imported.
    EXPECT_EQ(value(store.merge({blankLine})).importedCount, 1);
    sameId.notes = QStringLiteral("line one line two");
    // Spaces in place of the line breaks, under the stored id, make a conflict.
    EXPECT_EQ(error(store.merge({sameId})), LocalLogbookError::conflictingContact);
}

// The file holds whole seconds and the store compares, sorts and writes only that stored form.
TEST_F(LogbookStore, WholeSecondsDecideOrderChangesAndSameness)
{
    const QDateTime second = utc(2024, 3, 1, 14, 5, 7);
    // Two contacts within one second keep their adding order, the later-started one second.
    value(store.add(input(QStringLiteral("K1FIRST"), second.addMSecs(300))));
    // K1FIRST at .300 s and K2LATER at .100 s fall in the same second once truncated. Sorting by
    // the stored whole second keeps the adding order, and the fraction is dropped from the stored
    // start.
    const QList<LocalQSO> added = value(store.add(input(QStringLiteral("K2LATER"), second.addMSecs(100))));
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(added[0].callsign, "K1FIRST");
    EXPECT_EQ(added[1].callsign, "K2LATER");
    EXPECT_EQ(added[0].startedAt, second);

    // An edit of a schema 1 file that changes only the fraction of a second writes nothing.
    LocalQSO old = contact(QStringLiteral("K3OLD"), second);
    writeArchive(1, {old}, std::nullopt);
    const QByteArray schema1 = fileBytes();
    LocalQSOInput edited = input(QStringLiteral("K3OLD"), second.addMSecs(900));
    edited.sentReport = old.sentReport;
    edited.receivedReport = old.receivedReport;
    // Only the 900 ms fraction differs from the stored contact, so the edit is no change: nothing
    // is written and the file stays schema 1.
    EXPECT_EQ(exactly(value(store.update(old.id, edited))), exactly({old}));
    EXPECT_EQ(fileBytes(), schema1);

    // Two incoming contacts a fraction apart are one content.
    LocalQSO early = contact(QStringLiteral("K4TWIN"), second.addSecs(60).addMSecs(100));
    LocalQSO late = early;
    late.id = QUuid::createUuid();
    late.startedAt = early.startedAt.addMSecs(800);
    // Both starts truncate to the same whole second, so the two are one content: one is imported
    // and one skipped.
    const LocalLogbookMergeResult merged = value(store.merge({early, late}));
    EXPECT_EQ(merged.importedCount, 1);
    EXPECT_EQ(merged.skippedCount, 1);
}

TEST(LogbookUTCText, ShowsMinutesWithoutRoundingUp)
{
    // 23:59:59 shows as 23:59; the seconds are cut off rather than rounded up into the next day.
    EXPECT_EQ(LocalLogbookStore::utcText(utc(2024, 3, 1, 23, 59, 59)), "2024-03-01 23:59 UTC");
}

TEST(LogbookDefaultLocation, LivesInTheApplicationsDataFolder)
{
    EXPECT_TRUE(LocalLogbookStore::defaultFilePath().endsWith(u"/Velmo Varovoz/logbook-v1.json"));
}

} // namespace
} // namespace velmo::logbook_store_test
