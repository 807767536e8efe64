#include "logbook/adif/adif_export.h"
#include "logbook/adif/adif_import.h"
#include "logbook/contact/contact_text_rules.h"
#include "logbook_test_support.h"

namespace velmo::adi_import_test
{
namespace
{
using namespace logbook_test;
using Kind = ADIImportError::Kind;

QByteArray field(const char* name, const QByteArray& value)
{
    return QByteArray("<") + name + ":" + QByteArray::number(value.size()) + ">" + value;
}

// One record with the four required fields and whatever the test adds.
QByteArray record(const QByteArray& extra = "<MODE:3>FT8", const QByteArray& time = "1230")
{
    return field("QSO_DATE", "20240301") + field("TIME_ON", time) + field("CALL", "K1ABC") +
           field("FREQ", "14.074") + extra + "<EOR>\r\n";
}

QByteArray file(const QByteArray& records)
{
    return "Header text\r\n<ADIF_VER:5>3.1.6<PROGRAMID:4>Test<CREATED_TIMESTAMP:15>20240101 000000<EOH>\r\n" +
           records;
}

ADIFImportPreview preview(const QByteArray& data)
{
    return value(ADILogbookImporter::parse(data));
}

LocalQSO only(const QByteArray& data)
{
    const ADIFImportPreview read = preview(data);
    EXPECT_EQ(read.contacts.size(), 1);
    return read.contacts.value(0);
}

std::optional<ADIImportError> failure(const QByteArray& data)
{
    return error(ADILogbookImporter::parse(data));
}

ADIImportError recordError(qint64 number, const char* detail)
{
    return ADIImportError::invalidRecord(number, QString::fromUtf8(detail));
}

TEST(ADIImport, ReadsRecordsAndListsTheFieldsItSkipped)
{
    const ADIFImportPreview read =
        preview(file(record("<mode:3>ssb<RST_SENT:4> 59 <MY_RIG:5> G90 <NOTES:3> x <QSL_SENT:1>N") +
                     record("<MODE:2>CW<APP_X:1>1<QSL_SENT:1>Y")));
    ASSERT_EQ(read.contacts.size(), 2);
    const LocalQSO& first = read.contacts[0];
    EXPECT_EQ(first.startedAt, utc(2024, 3, 1, 12, 30));
    EXPECT_EQ(first.callsign, "K1ABC");
    EXPECT_EQ(first.frequencyHz, 14'074'000);
    EXPECT_EQ(first.mode, QSOMode::ssb);
    EXPECT_EQ(first.sentReport, "59");
    EXPECT_EQ(first.radioModel, "G90");
    EXPECT_EQ(first.notes, " x ");
    EXPECT_NE(first.id, read.contacts[1].id);
    EXPECT_EQ(read.ignoredFieldNames,
              (QStringList{"APP_X", "QSL_SENT"})); // never ADIF_VER, PROGRAMID or header fields
}

TEST(ADIImport, MapsModesAndSubmodes)
{
    struct Case {
        QByteArray fields;
        QSOMode mode;
        std::optional<QString> original, originalSub;
        QStringList ignored = {};
    };
    const std::vector<Case> cases{
        {"<MODE:4>MFSK<SUBMODE:3>ft4", QSOMode::ft4, std::nullopt, std::nullopt},
        {"<MODE:3>FT4", QSOMode::ft4, std::nullopt, std::nullopt},
        {"<MODE:4>MFSK", QSOMode::other, "MFSK", std::nullopt},
        {"<MODE:3>SSB<SUBMODE:3>USB", QSOMode::other, "SSB", "USB"},
        {"<MODE:5>OTHER", QSOMode::other, "OTHER", std::nullopt},
        {"<MODE:3>SSB<SUBMODE:0>", QSOMode::other, "SSB", ""},
        {"<VEV_UDAVOZAVODOZ_OZOZORIDAZAR:5>Other", QSOMode::other, std::nullopt, std::nullopt},
        // The values as stored, where this program wrote them: they refine what MODE and SUBMODE say, each
        // taken as every way in takes a value (an earlier build's lower case or spaces are not kept).
        {"<MODE:0><SUBMODE:3>Q65<VEV_UDAVOZAVODOZ_STOREDMODE:5>Other<VEV_UDAVOZAVODOZ_STOREDADIFMODE:0>"
         "<VEV_UDAVOZAVODOZ_STOREDADIFSUBMODE:3>Q65",
         QSOMode::other, "", "Q65"},
        {"<MODE:3>FT8<VEV_UDAVOZAVODOZ_STOREDMODE:3>FT8<VEV_UDAVOZAVODOZ_STOREDADIFMODE:4>mfsk"
         "<VEV_UDAVOZAVODOZ_STOREDADIFSUBMODE:4> q65",
         QSOMode::ft8, "MFSK", "Q65"},
        // A stored mode MODE does not read as never overrides it, and is listed as ignored.
        {"<MODE:3>SSB<VEV_UDAVOZAVODOZ_STOREDMODE:5>Other",
         QSOMode::ssb,
         std::nullopt,
         std::nullopt,
         {"VEV_UDAVOZAVODOZ_STOREDMODE"}},
        // Without the stored mode, a stored imported mode is not used.
        {"<MODE:3>SSB<VEV_UDAVOZAVODOZ_STOREDADIFMODE:3>lsb",
         QSOMode::ssb,
         std::nullopt,
         std::nullopt,
         {"VEV_UDAVOZAVODOZ_STOREDADIFMODE"}},
    };
    for (const auto& c : cases) {
        const ADIFImportPreview read = preview(file(record(c.fields)));
        ASSERT_EQ(read.contacts.size(), 1) << c.fields.constData();
        const LocalQSO& qso = read.contacts[0];
        EXPECT_EQ(qso.mode, c.mode) << c.fields.constData();
        EXPECT_EQ(qso.originalADIFMode, c.original) << c.fields.constData();
        EXPECT_EQ(qso.originalADIFSubmode, c.originalSub) << c.fields.constData();
        EXPECT_EQ(read.ignoredFieldNames, c.ignored) << c.fields.constData();
    }
    // A stored radio note agreeing with MY_RIG is used, and trimmed as every radio note is.
    const ADIFImportPreview rig =
        preview(file(record("<MODE:3>FT8<MY_RIG:5> G90 <VEV_UDAVOZAVODOZ_STOREDRIG:4>G90 ")));
    EXPECT_EQ(rig.contacts.value(0).radioModel, "G90");
    EXPECT_TRUE(rig.ignoredFieldNames.isEmpty());
    // A stored mode that is not one of the logbook's, exactly, is ignored; MODE stands.
    for (const QByteArray& stored :
         {QByteArray("ft8"), QByteArray("OTHER"), QByteArray(""), QByteArray("XYZ")}) {
        const ADIFImportPreview read = preview(file(record(
            "<MODE:3>FT8<VEV_UDAVOZAVODOZ_STOREDMODE:" + QByteArray::number(stored.size()) + '>' + stored)));
        ASSERT_EQ(read.contacts.size(), 1) << stored.constData();
        EXPECT_EQ(read.contacts[0].mode, QSOMode::ft8) << stored.constData();
        EXPECT_EQ(read.ignoredFieldNames, QStringList{"VEV_UDAVOZAVODOZ_STOREDMODE"}) << stored.constData();
    }
}

TEST(ADIImport, RefusesABadRecordWithItsNumberAndDetail)
{
    const QByteArray good = record();
    struct Case {
        QByteArray data;
        ADIImportError expected;
    };
    const std::vector<Case> cases{
        {good + record("<MODE:3>FT8", "2400"), recordError(2, "invalid UTC date or time")},
        {record("<MODE:3>FT8", "123"), recordError(1, "requires QSO_DATE, TIME_ON, CALL and FREQ")},
        {field("QSO_DATE", "20230229") + field("TIME_ON", "1200") + field("CALL", "K1ABC") +
             field("FREQ", "7") + "<MODE:2>CW<EOR>",
         recordError(1, "invalid UTC date or time")},
        {field("QSO_DATE", "19291231") + field("TIME_ON", "1200") + field("CALL", "K1ABC") +
             field("FREQ", "7") + "<MODE:2>CW<EOR>",
         recordError(1, "invalid UTC date or time")},
        {field("QSO_DATE", "20240301") + field("TIME_ON", "1200") + field("CALL", "K1ABC") +
             field("FREQ", "14.0740001") + "<MODE:2>CW<EOR>",
         recordError(1, "FREQ cannot be stored exactly in hertz")},
        {record("<MODE:2>CW<CALL:3>K2A"), recordError(1, "repeated CALL field")},
        {record(""), recordError(1, "MODE is missing or cannot be mapped")},
        {record("<VEV_UDAVOZAVODOZ_OZOZORIDAZAR:5>other"),
         recordError(1, "MODE is missing or cannot be mapped")},
        {record("<VEV_UDAVOZAVODOZ_OZOZORIDAZAR:6>Other "),
         recordError(1, "MODE is missing or cannot be mapped")},
        {good + good + record("<MODE:2>CW<NOTES:2>\xc3\xa9"), recordError(3, "non-ASCII data in NOTES")},
        {"<EOR><EOR>", recordError(1, "requires QSO_DATE, TIME_ON, CALL and FREQ")},
        {field("QSO_DATE", "20240301") + field("TIME_ON", "1200") + field("CALL", "K1") + field("FREQ", "7") +
             "<MODE:2>CW<EOR>",
         recordError(1, "a field exceeds this logbook's validated limits in CALL")},
        // A line break is no control character, but no call sign, mode or report holds one.
        {record("<MODE:2>CW<RST_SENT:4>5\r\n9"),
         recordError(1, "a field exceeds this logbook's validated limits in RST_SENT")},
        {record("<MODE:5>FT\n8 "), recordError(1, "a field exceeds this logbook's validated limits in MODE")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure(c.data), c.expected) << c.data.constData();
    EXPECT_EQ(message(recordError(1, "invalid UTC date or time")),
              "ADI record 1: invalid UTC date or time. Nothing was imported.");
}

TEST(ADIImport, FramingAndFileLevelOutcomes)
{
    const QByteArray good = record();
    struct Case {
        const char* name;
        QByteArray data;
        Kind expected;
    };
    const std::vector<Case> cases{
        {"empty", "", Kind::noRecords},
        {"header only", "text <EOH>", Kind::noRecords},
        {"field repeated in the header", "<CALL:5>K1ABC<CALL:5>K2ABC<EOH>", Kind::noRecords},
        {"no EOR", good.left(good.size() - 7), Kind::incompleteRecord},
        {"value ends the data", field("CALL", "K1ABC"), Kind::incompleteRecord},
        {"two-letter type", "<CALL:5:SS>K1ABC<EOR>", Kind::malformed},
        {"empty type", "<CALL:5:>K1ABC<EOR>", Kind::malformed},
        {"fourth piece", "<CALL:5:S:X>K1ABC<EOR>", Kind::malformed},
        {"minus length", "<CALL:-5>K1ABC<EOR>", Kind::malformed},
        {"no length", "<CALL>K1ABC<EOR>", Kind::malformed},
        {"space before name", "< CALL:5>K1ABC<EOR>", Kind::malformed},
        {"huge length", "<CALL:99999999999999999999>K", Kind::malformed},
        {"value past the end", "<CALL:9>K1ABC", Kind::malformed},
        {"word in angle brackets", "Made by <our tool> <EOH>" + good, Kind::malformed},
        {"second EOH", "<EOH><EOH>" + good, Kind::malformed},
        {"EOH after a record", good + "<EOH>", Kind::malformed},
        {"lone <", good + "<", Kind::malformed},
        {"empty tag", "<>" + good, Kind::malformed},
        {"tag of 257 bytes", "<" + QByteArray(257, 'A') + ">" + good, Kind::malformed},
        {"non-ASCII tag", "<CALL\xc3\xa9:1>x<EOR>", Kind::malformed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure(c.data), ADIImportError(c.expected)) << c.name;

    // Tolerated framing: type letters, lower case, leading zeros, a lower-case EOR, an EOR field of length 0.
    const LocalQSO qso = only(field("QSO_DATE", "20240301") + field("TIME_ON", "1200") + "<call:05:s>K1ABC" +
                              field("FREQ", " 14.074 ") + "<MODE:2:S>CW<EOR:0><eor>\r\n");
    EXPECT_EQ(qso.callsign, "K1ABC");
    EXPECT_EQ(qso.frequencyHz, 14'074'000);
    EXPECT_EQ(preview(good + "<EOR:0>" + good).ignoredFieldNames, QStringList{"EOR"});
    EXPECT_EQ(preview("<" + QByteArray(252, 'A') + ":000>" + good).contacts.size(), 1); // a tag of 256 bytes
}

// A repeated field ends the reading where it stands, before anything later in the record is looked at.
TEST(ADIImport, RefusesARepeatedFieldAtItsSecondOccurrence)
{
    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"non-ASCII notes after the repeat", record("<CALL:3>K2A<NOTES:2>\xc3\xa9")},
        {"broken tag after the repeat", field("CALL", "K1ABC") + field("CALL", "K1ABC") + "< BAD>"},
        {"no end after the repeat", field("CALL", "K1ABC") + field("CALL", "K1ABC")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure(file(record() + c.data)), recordError(2, "repeated CALL field")) << c.name;
    // Fields before the header's end are neither used nor checked; in a file without one they are the first
    // record's.
    EXPECT_EQ(preview("<CALL:5>K1ABC<CALL:5>K2ABC<EOH>" + record()).contacts.size(), 1);
    EXPECT_EQ(failure(field("CALL", "K1ABC") + record()), recordError(1, "repeated CALL field"));
    // An unrecognised field may repeat.
    EXPECT_EQ(preview(file(record("<MODE:3>FT8<X:1>a<X:1>b"))).ignoredFieldNames, QStringList{"X"});
}

// Only the first names in ascending order travel with the preview; the rest are counted once each.
TEST(ADIImport, ListsTheFirstIgnoredNamesAndCountsTheRest)
{
    QByteArray unknown;
    for (int i = 29; i >= 0; --i)
        unknown += "<Z" + QByteArray::number(i).rightJustified(2, '0') + ":1>x";
    const ADIFImportPreview read =
        preview(file(record(unknown + "<MODE:3>FT8") + record("<MODE:2>CW" + unknown)));
    QStringList first;
    for (int i = 0; i < IgnoredFieldNames::listed; ++i)
        first.append(QStringLiteral("Z%1").arg(i, 2, 10, QChar(u'0')));
    EXPECT_EQ(read.ignoredFieldNames, first);
    EXPECT_EQ(read.moreIgnoredFieldCount, 30 - IgnoredFieldNames::listed);
    EXPECT_EQ(preview(file(record())).moreIgnoredFieldCount, 0);
}

TEST(ADIImport, SizeAndRecordLimits)
{
    const QByteArray one = record();
    QByteArray many = one.repeated(10'000);
    EXPECT_EQ(preview(many).contacts.size(), 10'000);
    EXPECT_EQ(failure(many + "<EOR>"), ADIImportError(Kind::tooManyRecords));

    QByteArray padded = one + QByteArray(ADILogbookImporter::maximumBytes - one.size(), ' ');
    EXPECT_EQ(preview(padded).contacts.size(), 1);
    EXPECT_EQ(failure(padded + " "), ADIImportError(Kind::tooLarge));
    // As large as the program's own export may be.
    EXPECT_EQ(ADILogbookImporter::maximumBytes, ADIFLogbookExporter::maximumBytes);
    EXPECT_EQ(message(ADIImportError(Kind::tooLarge)), "ADI file exceeds 20 MB. No contacts were imported.");
}

// Notes take every line break as LF, the form the logbook keeps; the field's length counts the bytes as
// written, and the notes' limit counts a CR LF pair as one character, as it does an LF. Other fields keep
// their bytes.
TEST(ADIImport, NotesTakeTheirLineBreaksAsLineFeeds)
{
    const struct {
        QByteArray written;
        QString read;
    } cases[] = {
        {"a\r\nb", "a\nb"},
        {"a\rb", "a\nb"},
        {"a\nb", "a\nb"},
        {"a\n\rb", "a\n\nb"},   // LF then CR: two breaks
        {"a\r\r\nb", "a\n\nb"}, // a lone CR, then CR LF
        {"\r\nblank\r\n\r\nline\r", "\nblank\n\nline\n"},
        {" x \r\n ", " x \n "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(only(file(record("<MODE:3>FT8" + field("NOTES", c.written)))).notes, c.read)
            << c.written.constData();
    EXPECT_EQ(only(file(record("<MODE:3>FT8" + field("MY_RIG", "G90\r\nQRP")))).radioModel, "G90\r\nQRP");

    const QByteArray thousandBreaks = QByteArray("\r\n").repeated(1'000);
    EXPECT_EQ(only(file(record("<MODE:3>FT8" + field("NOTES", thousandBreaks)))).notes,
              QString(1'000, u'\n'));
    EXPECT_EQ(failure(file(record("<MODE:3>FT8" + field("NOTES", thousandBreaks + "\r")))),
              recordError(1, "a field exceeds this logbook's validated limits in NOTES"));
}

// A note is made only as far as shows it over the limit; what is read, and what is refused with which
// sentence, is what the whole note made by the replacing rule gave.
TEST(ADIImport, NotesAroundTheLimitReadAsTheWholeNoteDid)
{
    const qsizetype limit = ContactTextRules::maximumNotesCharacters;
    const auto overLimit = recordError(1, "a field exceeds this logbook's validated limits in NOTES");
    for (const QByteArray& unit : {QByteArray("\r\n"), QByteArray("\r"), QByteArray("x"),
                                   QByteArray("a\r\nb\rc\n\r\r\n\n"), QByteArray("\n\r")}) {
        for (const qsizetype count : {limit / unit.size() - 1, limit / unit.size(), limit / unit.size() + 1,
                                      limit + 1, qsizetype(100'000)}) {
            for (const QByteArray& end :
                 {QByteArray(), QByteArray("\r"), QByteArray("\n"), QByteArray("\r\n")}) {
                const QByteArray notes = unit.repeated(count) + end;
                const QString whole = lineFeedsByReplacing(QString::fromLatin1(notes));
                const QByteArray data = file(record("<MODE:3>FT8" + field("NOTES", notes)));
                if (whole.size() <= limit)
                    EXPECT_EQ(only(data).notes, whole) << notes.toPercentEncoding().constData();
                else
                    EXPECT_EQ(failure(data), overLimit) << notes.toPercentEncoding().constData();
            }
        }
    }
    // A long note is refused in its turn: a bad time, a repeat or a non-ASCII field after it still speak
    // first.
    const QByteArray longNote = field("NOTES", QByteArray("\r\n").repeated(100'000));
    EXPECT_EQ(failure(file(record("<MODE:3>FT8" + longNote, "2400"))),
              recordError(1, "invalid UTC date or time"));
    EXPECT_EQ(failure(file(record("<MODE:3>FT8" + longNote + field("NOTES", "x")))),
              recordError(1, "repeated NOTES field"));
    EXPECT_EQ(failure(file(record("<MODE:3>FT8" + longNote +
                                  field("MY_RIG", "G\xc3\xa4"
                                                  "90")))),
              recordError(1, "non-ASCII data in MY_RIG"));
}

TEST(ADIImport, ReadsBackWhatTheExporterWrote)
{
    LocalQSO ft4 = contact(QStringLiteral("DL/AB1CD"), utc(2024, 3, 1, 14, 5, 9));
    ft4.mode = QSOMode::ft4;
    ft4.notes = QStringLiteral("line one\nline two\n\nafter a blank line\n");
    LocalQSO imported = contact(QStringLiteral("VK3AA"));
    imported.mode = QSOMode::other;
    imported.originalADIFMode = QStringLiteral("SSB");
    imported.originalADIFSubmode = QStringLiteral("USB");
    LocalQSO plainOther = contact(QStringLiteral("JA1ZZZ"));
    plainOther.mode = QSOMode::other;
    plainOther.sentReport.clear();
    // A note whose breaks came as CR LF or a lone CR (from another program's file) comes back with LF.
    LocalQSO otherBreaks = contact(QStringLiteral("W1AW"));
    otherBreaks.notes = QStringLiteral("line one\r\nline two\rline three");
    const QList<LocalQSO> original{ft4, imported, plainOther, otherBreaks};

    const QByteArray bytes = value(ADIFLogbookExporter::exportContacts(original, ADIFExportFormat::adi));
    const ADIFImportPreview read = preview(bytes);
    ASSERT_EQ(read.contacts.size(), 4);
    EXPECT_TRUE(read.ignoredFieldNames.isEmpty());
    QList<LocalQSO> expected = original;
    expected[3].notes = QStringLiteral("line one\nline two\nline three");
    for (int i = 0; i < 4; ++i) {
        LocalQSO back = read.contacts[i];
        EXPECT_NE(back.id, original[i].id);
        back.id = original[i].id;
        EXPECT_EQ(exactly({back}), exactly({expected[i]})) << i;
    }
}

} // namespace
} // namespace velmo::adi_import_test
