// The logbook file's exact bytes for a fixed set of contacts. The files under data/ were written by an
// earlier build of the store; every later build must write the same bytes for the same contacts, so that a
// change to the encoder never rewrites (or breaks the checksums of) the operator's files.
//
// VELMO_WRITE_LOGBOOK_REFERENCES=1 rewrites the files instead of comparing (only when the format changes on
// purpose).
#include "logbook/file/local_logbook_store.h"
#include "logbook/file/logbook_json.h"
#include "logbook_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace velmo::logbook_reference_files_test
{
namespace
{
using namespace logbook_test;

const QString referenceFolder = QStringLiteral(VELMO_SOURCE_DIR "/tests/logbook/data/");

QUuid fixedId(int n)
{
    return QUuid(QStringLiteral("{6f1c0b2a-%1-4e5f-9a0b-%2}")
                     .arg(n % 0x10000, 4, 16, QChar(u'0'))
                     .arg(0xC0FFEE000000LL + n, 12, 16, QChar(u'0')));
}

LocalQSO make(int n, const QDateTime& startedAt, const QString& callsign, qint64 hertz, QSOMode mode,
              const QString& sent, const QString& received, const QString& radio, const QString& notes,
              std::optional<QString> adifMode = std::nullopt,
              std::optional<QString> adifSubmode = std::nullopt)
{
    return LocalQSO{fixedId(n), startedAt, callsign, hertz,    mode,       sent,
                    received,   radio,     notes,    adifMode, adifSubmode};
}

// Every field, every mode, and every kind of character the encoder treats specially. Control characters
// other than line breaks are no longer taken in, but files written before keep them and load.
QList<LocalQSO> variedContacts()
{
    return {
        make(1, utc(2024, 3, 1, 14, 5, 7), QStringLiteral("K1ABC"), 14'074'000, QSOMode::ft8,
             QStringLiteral("-10"), QStringLiteral("+05"), QStringLiteral("G90"), QString()),
        make(2, utc(2024, 3, 1, 14, 5, 7), QStringLiteral("DL/AB1CD/P"), 7'074'000, QSOMode::ft4,
             QStringLiteral("+00"), QStringLiteral("-24"), QStringLiteral("Velmo X6100"),
             QStringLiteral("Same start as K1ABC: \"quoted\", back\\slash, a/b/c </script>")),
        make(3, utc(1930, 1, 1), QStringLiteral("W2XYZ"), 1, QSOMode::ssb, QStringLiteral("59"),
             QStringLiteral("57"), QString(), QStringLiteral("line one\nline two\r\nthird\ttabbed")),
        make(4, utc(9999, 12, 31, 23, 59, 59), QStringLiteral("JA1ZZZ/MM"), 9'999'999'999, QSOMode::cw,
             QStringLiteral("599"), QStringLiteral("579"), QStringLiteral("Rig \"A\" / Shack\\2"),
             QString::fromUtf8("Control: \x01\x02\x08\x0c\x1b\x1f end, DEL \x7f kept")),
        make(5, utc(2023, 7, 14, 0, 0, 1), QStringLiteral("F4ETE"), 3'573'000, QSOMode::am, QString(),
             QString(), QString::fromUtf8("Ràdio d'été"),
             QString::fromUtf8("Café crème, naïve, Ångström; combining e\xcc\x81 and emoji 📻🎙️ "
                               "👩🏽‍💻")),
        make(6, utc(2022, 12, 31, 23, 59, 59), QStringLiteral("BY1AA"), 50'313'000, QSOMode::fm,
             QStringLiteral("+12"), QStringLiteral("-3"), QString::fromUtf8("無線機"),
             QString::fromUtf8("北京から。 Привет! مرحبا שלום — line\u2028separator\u2029paragraph")),
        make(7, utc(2021, 6, 21, 12, 0), QStringLiteral("VK2DEF"), 14'080'000, QSOMode::rtty,
             QStringLiteral("599"), QStringLiteral("599"), QStringLiteral("TS-590"),
             QStringLiteral("RTTY contest, serial 001/002")),
        make(8, utc(2020, 2, 29, 8, 30), QStringLiteral("G3ABC"), 10'136'000, QSOMode::other,
             QStringLiteral("-15"), QStringLiteral("-18"), QStringLiteral("IC-705"),
             QStringLiteral("Imported with a mode of its own"), QStringLiteral("MFSK"),
             QStringLiteral("JS8")),
        make(9, utc(2020, 2, 29, 8, 31), QStringLiteral("EA8XX"), 21'074'000, QSOMode::other, QString(),
             QString(), QString(), QString(), QStringLiteral("SSB"), QString()),
        make(10, utc(2020, 2, 29, 8, 32), QStringLiteral("ZL1ZZ"), 28'074'000, QSOMode::other, QString(),
             QString(), QString(), QStringLiteral("Other without an imported mode")),
        make(11, utc(2019, 11, 5, 3, 4, 5), QStringLiteral("K9ZZZ"), 144'174'000, QSOMode::other, QString(),
             QString(), QString(), QString(), QStringLiteral("OLIVIA"), std::nullopt),
        make(12, utc(2018, 1, 2, 3, 4, 5), QStringLiteral("N0CALL"), 1'840'000, QSOMode::ft8,
             QStringLiteral("+10"), QStringLiteral("-10"), QString(40, u'x'), QString(1'000, u'\\')),
    };
}

// A larger list built from the same odd pieces, for an encoder that works in blocks.
QList<LocalQSO> generatedContacts()
{
    const QList<LocalQSO> seeds = variedContacts();
    QList<LocalQSO> list;
    for (int i = 0; i < 300; ++i) {
        LocalQSO qso = seeds[i % seeds.size()];
        qso.id = fixedId(1000 + i);
        qso.startedAt = utc(2015, 1, 1).addSecs(3'607LL * ((i * 7919) % 300));
        qso.callsign = QStringLiteral("K%1X").arg(i);
        qso.notes = seeds[(i * 5) % seeds.size()].notes;
        list.append(qso);
    }
    return list;
}

void sortNewestFirst(QList<LocalQSO>& list)
{
    std::stable_sort(list.begin(), list.end(), [](const LocalQSO& a, const LocalQSO& b) {
        return a.startedAt.toMSecsSinceEpoch() > b.startedAt.toMSecsSinceEpoch();
    });
}

class LogbookReferenceFiles : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("logbook-v1.json"));
    LocalLogbookStore store{path};

    // The file as the store writes it, for contacts only a file from an earlier build still holds.
    void writeFile(const QList<LocalQSO>& contacts) const
    {
        QList<LocalQSO> sorted = contacts;
        sortNewestFirst(sorted);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(LogbookJSON::encodeFile(sorted));
    }

    QByteArray fileBytes() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Compares (or, when asked, rewrites) one reference file; says where the bytes first differ.
    static void expectReference(const QString& name, const QByteArray& bytes)
    {
        QFile reference(referenceFolder + name);
        if (qEnvironmentVariableIsSet("VELMO_WRITE_LOGBOOK_REFERENCES")) {
            ASSERT_TRUE(reference.open(QIODevice::WriteOnly | QIODevice::Truncate));
            reference.write(bytes);
            return;
        }
        ASSERT_TRUE(reference.open(QIODevice::ReadOnly)) << qPrintable(reference.fileName());
        const QByteArray expected = reference.readAll();
        qsizetype at = 0;
        while (at < expected.size() && at < bytes.size() && expected[at] == bytes[at])
            ++at;
        EXPECT_TRUE(expected == bytes)
            << qPrintable(name) << ": first difference at byte " << at << " of " << expected.size()
            << " (written " << bytes.size() << "): expected \"" << expected.mid(at, 40).toStdString()
            << "\", written \"" << bytes.mid(at, 40).toStdString() << "\"";
    }
};

TEST_F(LogbookReferenceFiles, EmptyLogbookBackup)
{
    expectReference(QStringLiteral("logbook-empty.json"), value(store.exportBackup()));
}

// Writes through each operation in turn; every file on the way matches its reference, and so does the
// backup taken of it.
TEST_F(LogbookReferenceFiles, EveryWriteGivesTheReferenceBytes)
{
    QList<LocalQSO> list = variedContacts();
    for (const LocalQSO& qso : list)
        ASSERT_TRUE(LocalLogbookStore::isKept(qso)) << qPrintable(qso.callsign);
    writeFile(list);
    expectReference(QStringLiteral("logbook-varied.json"), fileBytes());
    ASSERT_EQ(value(store.load()).size(), list.size());
    // Two notes hold control characters only an earlier build took in: no backup the restore would refuse.
    std::optional<RefusedContact> refused;
    EXPECT_EQ(error(store.exportBackup(&refused)), LocalLogbookError::invalidFile);
    EXPECT_EQ(refused, (RefusedContact{1, ContactField::notes, list[3].callsign, list[3].startedAt}));

    ASSERT_EQ(value(store.remove(fixedId(2))).size(), list.size() - 1);
    ASSERT_EQ(value(store.remove(fixedId(7))).size(), list.size() - 2);
    expectReference(QStringLiteral("logbook-varied-removed.json"), fileBytes());

    const LocalQSOInput edit{utc(2024, 3, 2, 9, 0),          QStringLiteral("k1abc"),
                             QStringLiteral("14.0745"),      QSOMode::other,
                             QStringLiteral("-1"),           QStringLiteral("-2"),
                             QStringLiteral(" Edited/rig "), QStringLiteral("Now \"edited\"\n/ moved")};
    ASSERT_FALSE(error(store.update(fixedId(1), edit)));
    expectReference(QStringLiteral("logbook-varied-edited.json"), fileBytes());

    ASSERT_EQ(value(store.merge({list[1], list[6]})).importedCount, 2);
    expectReference(QStringLiteral("logbook-varied-restored.json"), fileBytes());
    ASSERT_FALSE(error(store.remove(fixedId(3))));
    ASSERT_FALSE(error(store.remove(fixedId(4))));
    EXPECT_EQ(value(store.exportBackup()), fileBytes());
}

TEST_F(LogbookReferenceFiles, GeneratedListFileAndChecksum)
{
    QList<LocalQSO> list = generatedContacts();
    writeFile(list);
    expectReference(QStringLiteral("logbook-generated.json"), fileBytes());
    sortNewestFirst(list);
    expectReference(QStringLiteral("logbook-generated-canonical.json"), LogbookJSON::canonicalContacts(list));
    EXPECT_TRUE(value(store.load()) == list);
}

} // namespace
} // namespace velmo::logbook_reference_files_test
