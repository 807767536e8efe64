/*
 * Tests the ADX (XML) logbook importer by building small documents from a fixed declaration,
 * header and record text and checking each outcome against an expected preview or error. Every
 * document up to 100,000 bytes goes through parsed(), which also compares the default reading with
 * a whole-file reading and with piece-wise readings at several small piece sizes. This makes each
 * case a check of the piece splitter as well. The cases cover refused structure, broken UTF-8,
 * comments, instructions and CDATA, record-level errors, ignored field names, size and count
 * limits, real files and a round trip through the exporter.
 */
#include "logbook/adif/adif_export.h"
#include "logbook/adif/adx_import.h"
#include "logbook/adif/xml_token_pieces.h"
#include "logbook/file/local_logbook_store.h"
#include "logbook_test_support.h"

#include <QDir>
#include <QFile>

namespace velmo::adx_import_test
{
namespace
{
using namespace logbook_test;
using Kind = ADXImportError::Kind;

// The four fields a record must have, as the refusal message in RecordOutcomes lists them;
// record() adds a MODE after them.
const QByteArray required = "<QSO_DATE>20240301</QSO_DATE><TIME_ON>1230</TIME_ON><CALL>K1ABC</CALL>"
                            "<FREQ>14.074</FREQ>";

// Wraps the given records in a UTF-8 declaration, an ADX root, a header and RECORDS. Tests pass
// another header to put a fault there instead of in a record.
QByteArray document(const QByteArray& records,
                    const QByteArray& header = "<HEADER><ADIF_VER>3.1.6</ADIF_VER></HEADER>")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ADX>\n  " + header + "\n  <RECORDS>\n" + records +
           "\n  </RECORDS>\n</ADX>\n";
}

// The default extra is a MODE of FT8. A caller that passes its own extra replaces that MODE, so it
// must include a MODE itself if the record is to map one.
QByteArray record(const QByteArray& extra = "<MODE>FT8</MODE>")
{
    return "    <RECORD>" + required + extra + "</RECORD>\n";
}

using Outcome = std::variant<ADIFImportPreview, ADXImportError>;

// The reader takes a file in pieces that end between tokens, with comments, instructions and CDATA shortened;
// whatever the pieces, it finds what the XML reader finds in the whole file given at once: every document of
// these tests is also read in pieces of a few bytes (each long text then cut again and again) and in one
// piece.
void expectSameOutcome(const Outcome& pieces, const Outcome& whole, const QByteArray& data,
                       qsizetype pieceBytes)
{
    // Both readings must first agree on accepting (index 0) or refusing (index 1). On a mismatch
    // the assertion stops here and prints the last 150 bytes of the input.
    ASSERT_EQ(pieces.index(), whole.index())
        << "pieces of " << pieceBytes << ": " << data.right(150).constData();
    // A refusal must match in full: kind, record number and detail.
    if (whole.index() == 1) {
        EXPECT_EQ(std::get<1>(pieces), std::get<1>(whole)) << "pieces of " << pieceBytes;
        return;
    }
    QList<LocalQSO> contacts = std::get<0>(pieces).contacts;
    const QList<LocalQSO>& expected = std::get<0>(whole).contacts;
    // Ids are taken from the whole-file reading, so id is the only field allowed to differ. The
    // loop stops at the shorter list, and a difference in count still fails the comparison below.
    for (qsizetype i = 0; i < contacts.size() && i < expected.size(); ++i)
        contacts[i].id = expected[i].id;
    EXPECT_EQ(exactly(contacts), exactly(expected)) << "pieces of " << pieceBytes;
    EXPECT_EQ(std::get<0>(pieces).ignoredFieldNames, std::get<0>(whole).ignoredFieldNames);
    EXPECT_EQ(std::get<0>(pieces).moreIgnoredFieldCount, std::get<0>(whole).moreIgnoredFieldCount);
}

// Returns the default reading. For inputs up to 100,000 bytes it also checks that reading against
// the whole-file reading, labelled with the reader's 64 KiB piece size, and checks piece sizes 1,
// 4, 5, 7 and 64. Larger inputs, such as the 20 MB padded file, skip these cross-checks.
Outcome parsed(const QByteArray& data)
{
    const Outcome read = ADXLogbookImporter::parse(data);
    if (data.size() > 100'000)
        return read;
    const Outcome whole = ADXLogbookImporter::parseInOnePiece(data);
    expectSameOutcome(read, whole, data, 64 * 1024);
    // Sizes 4, 5 and 7 place the piece borders at different offsets within tags, references and
    // multi-byte characters; size 1 cuts between every byte.
    for (const qsizetype pieceBytes : {qsizetype(1), qsizetype(4), qsizetype(5), qsizetype(7), qsizetype(64)})
        expectSameOutcome(ADXLogbookImporter::parseInPieces(data, pieceBytes), whole, data, pieceBytes);
    return read;
}

ADIFImportPreview preview(const QByteArray& data)
{
    return value(parsed(data));
}

// Empty when the document is accepted, as the cases comparing against std::nullopt rely on.
std::optional<ADXImportError> failure(const QByteArray& data)
{
    return error(parsed(data));
}

TEST(ADXImport, ReadsRecordsTheWayTheADIReaderDoes)
{
    // The first record has a MODE padded with spaces, a note with a UTF-8 é, an entity, a
    // character reference, and a raw CR LF. It also has QSL_SENT with an attribute and ADIF_VER
    // inside the record. The second record uses lower-case names and has no MODE element, only an
    // app element with an extra attribute.
    const ADIFImportPreview read = preview(document(
        record("<MODE> ssb </MODE><NOTES_INTL>caf\xc3\xa9 &amp; line&#xD;\r\nnext</NOTES_INTL><QSL_SENT "
               "a=\"1\">Y</QSL_SENT>"
               "<ADIF_VER>3</ADIF_VER>") +
        "<record><call>K2ABC</call><qso_date>20240302</qso_date><time_on>000000</time_on><freq>7.074</freq>"
        "<app programid=\"ReruvIveveda\" fieldname=\"originalmode\" type=\"s\" "
        "extra=\"x\">Other</app></record>"));
    ASSERT_EQ(read.contacts.size(), 2);
    EXPECT_EQ(read.contacts[0].mode, QSOMode::ssb);
    EXPECT_EQ(read.contacts[0].notes,
              QString::fromUtf8("caf\u00e9 & line\r\nnext")); // &#xD; is CR, CR LF becomes LF
    EXPECT_EQ(read.contacts[1].callsign, "K2ABC");
    // The second record still reads as mode other, and the app element's value is not kept as
    // originalADIFMode.
    EXPECT_EQ(read.contacts[1].mode, QSOMode::other);
    EXPECT_FALSE(read.contacts[1].originalADIFMode.has_value());
    // QSL_SENT is ignored despite its attribute, where an attribute on CALL is refused. The names
    // come back in alphabetical order, not in file order.
    EXPECT_EQ(read.ignoredFieldNames, (QStringList{"ADIF_VER", "QSL_SENT"}));
}

TEST(ADXImport, RefusesWhatIsNotAPlainADXDocument)
{
    // Inside a record the refusal names it, and the field where the fault lies inside one.
    const auto inRecord = [](const char* field) {
        // Refusals inside the first record are invalidRecord number 1. The field name is appended
        // only when one is given; an empty name stands for a fault between fields, such as stray
        // text or an unknown prefix.
        QString detail = QStringLiteral("XML or record structure is malformed");
        if (*field)
            detail += QStringLiteral(" in ") + QString::fromLatin1(field);
        return ADXImportError(Kind::invalidRecord, 1, detail);
    };
    struct Case {
        const char* name;
        QByteArray data;
        // Faults outside any record default to a plain malformed refusal with no record number.
        ADXImportError expected = ADXImportError(Kind::malformed);
    };
    const std::vector<Case> cases{
        {"doctype", "<!DOCTYPE ADX>" + document(record())},
        {"entity text in a comment", document("<!-- <!entity x 'y'> -->" + record())},
        {"undeclared entity", document(record("<MODE>FT8</MODE><NOTES>&nbsp;</NOTES>")), inRecord("NOTES")},
        {"CDATA", document(record("<MODE>FT8</MODE><NOTES_INTL><![CDATA[x]]></NOTES_INTL>")),
         inRecord("NOTES_INTL")},
        {"attribute on CALL", document("<RECORD><CALL a=\"b\">K1ABC</CALL></RECORD>"), inRecord("CALL")},
        {"missing HEADER", "<ADX><RECORDS>" + record() + "</RECORDS></ADX>"},
        {"RECORDS before HEADER", "<ADX><RECORDS/><HEADER/></ADX>"},
        {"no RECORDS", "<ADX><HEADER/></ADX>"},
        {"other root", "<ADIF><HEADER/><RECORDS/></ADIF>"},
        {"text inside RECORD", document("<RECORD>stray" + required + "<MODE>FT8</MODE></RECORD>"),
         inRecord("")},
        {"text inside ADX", "<ADX>x<HEADER/><RECORDS/></ADX>"},
        {"child in a field", document(record("<MODE>FT8<B>x</B></MODE>")), inRecord("MODE")},
        {"child in a skipped field", document(record("<MODE>FT8</MODE><QSL><B/></QSL>")), inRecord("QSL")},
        {"child in a header field", document(record(), "<HEADER><ADIF_VER><B/></ADIF_VER></HEADER>")},
        {"unbalanced", document(record()).replace("</RECORDS>", "")},
        {"undeclared prefix", document(record("<MODE>FT8</MODE><x:NOTES>a</x:NOTES>")), inRecord("")},
        {"not UTF-8",
         document(record("<MODE>FT8</MODE><NOTES_INTL>\xe9</NOTES_INTL>")).replace("UTF-8", "ISO-8859-1")},
        {"second root", document(record()) + "<ADX/>"},
    };
    // Each case passes through parsed(), so the piece-wise readings must refuse it in the same
    // way.
    for (const auto& c : cases)
        EXPECT_EQ(failure(c.data), c.expected) << c.name;
}

// A file that is not UTF-8 is refused, also when the only fault is a character cut short: at the very end
// (where the decoder, waiting for the rest, tells no error of its own), inside a value, or where the
// reader's 64 KiB pieces meet; and a character encoded too long, a surrogate or a byte that only continues
// one.
TEST(ADXImport, RefusesACharacterCutShortWherever)
{
    // The euro sign as three UTF-8 bytes; cut keeps the first two, leaving the character
    // unfinished.
    const QByteArray euro = "\xe2\x82\xac";
    const QByteArray cut = euro.left(2);
    // A skipped field whose text puts the character's first byte on the last byte of the first 64 KiB.
    auto acrossTheBorder = [](const QByteArray& character) {
        // Pads a skipped X_PAD field so the character begins at offset 65535. For example, if '@'
        // sits at offset 300, 65235 'x' bytes go before it, and the trailing "y" keeps the value
        // going past the border.
        QByteArray data = document(record("<MODE>FT8</MODE><X_PAD>@</X_PAD>"));
        const qsizetype at = data.indexOf('@');
        data.replace(at, 1, QByteArray(64 * 1024 - 1 - at, 'x') + character + "y");
        // Confirms the placement, since a change to document() or record() would shift it.
        EXPECT_EQ(data.indexOf(character), 64 * 1024 - 1);
        return data;
    };
    auto withNote = [](const QByteArray& text) {
        return document(record("<MODE>FT8</MODE><NOTES_INTL>" + text + "</NOTES_INTL>"));
    };
    const struct {
        const char* name;
        QByteArray data;
        bool refused;
    } cases[] = {
        {"cut at the very end", document(record()) + cut, true},
        {"a lead byte alone at the very end", document(record()) + "\xc3", true},
        {"four bytes cut to one at the very end", document(record()) + "\xf0", true},
        {"four bytes cut to two at the very end", document(record()) + "\xf0\x9f", true},
        {"four bytes cut to three at the very end", document(record()) + "\xf0\x9f\x98", true},
        {"overlong encoding in a value",
         withNote("a\xc0\xaf"
                  "b"),
         true},
        {"surrogate encoding in a value",
         withNote("a\xed\xa0\x80"
                  "b"),
         true},
        {"lone continuation byte in a value",
         withNote("a\x80"
                  "b"),
         true},
        {"four bytes cut to two across the pieces' border", acrossTheBorder("\xf0\x9f"), true},
        {"overlong encoding across the pieces' border", acrossTheBorder("\xe0\x80\xaf"), true},
        {"cut at the end of a value",
         document(record("<MODE>FT8</MODE><NOTES_INTL>a" + cut + "</NOTES_INTL>")), true},
        {"cut inside a value", document(record("<MODE>FT8</MODE><NOTES_INTL>a" + cut + "b</NOTES_INTL>")),
         true},
        {"cut across the pieces' border", acrossTheBorder(cut), true},
        {"whole inside a value", document(record("<MODE>FT8</MODE><NOTES_INTL>a" + euro + "b</NOTES_INTL>")),
         false},
        {"whole across the pieces' border", acrossTheBorder(euro), false},
    };
    // The refused cases expect only malformed, with no record number, even when the bad byte lies
    // inside a note.
    for (const auto& c : cases) {
        const std::optional<ADXImportError> refusal = failure(c.data);
        if (c.refused)
            EXPECT_EQ(refusal, ADXImportError(Kind::malformed)) << c.name;
        else
            EXPECT_EQ(refusal, std::nullopt) << c.name;
    }
    // The malformed kind always produces this fixed text.
    EXPECT_EQ(message(ADXImportError(Kind::malformed)),
              "ADX XML or record structure is malformed. No contacts were imported.");
}

// The pieces pass comments, instructions and CDATA sections on shortened and cut long texts; every one of
// these documents gives what the XML reader finds in it read whole (parsed() checks each against that), and
// the outcome named.
TEST(ADXImport, TokensThePiecesShortenOrCutReadAsInTheWholeFile)
{
    // The plain record that the comment, instruction and CDATA cases place before, after or
    // around.
    const QByteArray one = record();
    auto withNote = [](const QByteArray& text) {
        return document(record("<MODE>FT8</MODE><NOTES_INTL>" + text + "</NOTES_INTL>"));
    };
    auto beforeRoot = [&](const QByteArray& text) { return document(one).replace("<ADX>", text + "<ADX>"); };
    // 320 bytes of mixed white space, longer than every piece size parsed() tries.
    const QByteArray spaces = QByteArray(" \t\r\n").repeated(80);
    // An empty expectation means the document is accepted.
    const std::optional<ADXImportError> read;
    // Faults outside a record, such as in the prolog, in comments before the records, or after the
    // root, are plain malformed refusals.
    const ADXImportError malformed(Kind::malformed);
    // Faults inside the note are reported against record 1 and NOTES_INTL.
    const ADXImportError inNote(Kind::invalidRecord, 1,
                                QStringLiteral("XML or record structure is malformed in NOTES_INTL"));
    // CDATA inside a value is refused against the field, while in the prolog it is a plain
    // malformed refusal. A comment inside an attribute value is refused for the record with no
    // field named.
    const struct {
        const char* name;
        QByteArray data;
        std::optional<ADXImportError> expected;
    } cases[] = {
        {"comment", document("<!-- a - b <c> -> -->" + one), read},
        {"empty comment", document("<!---->" + one), read},
        {"comment that starts with a dash", document("<!---x-->" + one), read},
        {"comment whose first dashes are not its end", document("<!---> a -->" + one), read},
        {"comment of TAB, CR, LF, DEL, U+FFFD and U+10000",
         document("<!--\t\r\n\x7f\xef\xbf\xbd\xf0\x90\x80\x80-->" + one), read},
        {"comment in the prolog", beforeRoot("<!-- c -->"), read},
        {"comment after the root", document(one) + "<!-- c -->\n", read},
        {"comment inside a value", withNote("a<!-- c -->b"), read},
        {"comment with two dashes inside", document("<!-- a -- b -->" + one), malformed},
        {"comment ending in three dashes", document("<!-- a --->" + one), malformed},
        {"comment with a control character", document("<!-- \x01 -->" + one), malformed},
        {"comment with U+FFFE", document("<!-- \xef\xbf\xbe -->" + one), malformed},
        {"comment with U+FFFF", document("<!-- \xef\xbf\xbf -->" + one), malformed},
        {"comment before the declaration", "<!-- c -->" + document(one), malformed},
        {"refused comment after the root", document(one) + "<!-- c -- -->", malformed},
        {"comment never closed", document(one) + "<!-- c", malformed},
        {"comment in an attribute value", document(record("<MODE>FT8</MODE><X_A b=\"<!-- -->\">v</X_A>")),
         ADXImportError(Kind::invalidRecord, 1, QStringLiteral("XML or record structure is malformed"))},
        {"instruction",
         document("<?velmo some ? > text?"
                  "?>" +
                  one),
         read},
        {"instruction without text", document("<?velmo?><?velmo \r\n?>" + one), read},
        {"instruction named like the declaration's kin", document("<?xml-stylesheet href=\"a\"?>" + one),
         read},
        {"instruction inside a value", withNote("a<?p x?>b"), read},
        {"instruction after the root", document(one) + "<?p x?>", read},
        {"instruction with a control character", document("<?velmo \x02?>" + one), malformed},
        {"instruction with U+FFFF", document("<?velmo \xef\xbf\xbf?>" + one), malformed},
        {"instruction named xml", document("<?xml x?>" + one), malformed},
        {"instruction named XmL", document("<?XmL x?>" + one), malformed},
        {"instruction without a name", document("<? x?>" + one), malformed},
        {"instruction name with a colon", document("<?a:b x?>" + one), malformed},
        {"instruction name with a mark", document("<?a!b?>" + one), malformed},
        {"instruction name with a control character", document("<?x\x1cl text?>" + one), malformed},
        {"instruction before the declaration", "<?velmo x?>" + document(one), malformed},
        {"instruction never closed", document(one) + "<?velmo x", malformed},
        {"empty CDATA", withNote("<![CDATA[]]>"), inNote},
        {"CDATA in the prolog", beforeRoot("<![CDATA[x]]>"), malformed},
        {"CDATA never closed", withNote("<![CDATA[x"), inNote},
        {"CDATA after a refused record", document("<RECORD/><![CDATA[x]]>"),
         ADXImportError(Kind::invalidRecord, 1, QStringLiteral("requires QSO_DATE, TIME_ON, CALL and FREQ"))},
        {"CDATA's opening in a comment", document("<!-- <![CDATA[ -->" + one), read},
        {"white space between records", document(one + spaces + one), read},
        {"white space in the prolog", beforeRoot(spaces), read},
        {"white space after the root", document(one) + spaces, read},
        {"white space before a root without declaration",
         spaces + "<ADX><HEADER/><RECORDS>" + one + "</RECORDS></ADX>", read},
        {"white space before the declaration", spaces + document(one), malformed},
        {"text after the root", document(one) + QByteArray("text ").repeated(40), malformed},
        {"\"]]>\" in a value", withNote(QByteArray("]").repeated(200) + ">"), inNote},
        {"NUL after \"]\" in a long value",
         withNote("20240" + QByteArray(80, ']') + QByteArray(40, '\0') + QByteArray(30, ']') + "301"), read},
        {"long runs of CR and \"]\" in a value",
         withNote(QByteArray(150, '\r') + "\n" + QByteArray(150, ']') + "]\r\n]"), read},
        {"\"]]>\" after a long run of CR", withNote(QByteArray(150, '\r') + "]]>"), inNote},
        {"control character in a long value", withNote(QByteArray(100, 'a') + "\x01" + QByteArray(100, 'b')),
         ADXImportError(Kind::invalidRecord, 1, QStringLiteral("control character in NOTES_INTL"))},
        {"long unknown reference", withNote("&" + QByteArray(200, 'a') + ";"), inNote},
        {"reference never ended", withNote("a&amp" + QByteArray(200, ' ')), inNote},
        // A control character after the XML reader's stop, in markup or an unended CDATA section, is not the
        // field's: the refusal names the field's structure, however the pieces fall.
        {"unended CDATA holding a control character",
         document(record("<MODE>FT8</MODE><MY_RIG>IC<![CDATA[RIG><X a=\"\x01\">")),
         ADXImportError(Kind::invalidRecord, 1,
                        QStringLiteral("XML or record structure is malformed in MY_RIG"))},
        {"control character after an instruction in a value",
         withNote("20<?x y?>\nR>3.\x01" + QByteArray(100, 'b')),
         ADXImportError(Kind::invalidRecord, 1, QStringLiteral("control character in NOTES_INTL"))},
        {"mismatched end tag before a control character",
         document("<RECORD><FREQ>1405</MY_RIG><APP PRO\x01AMID=\"x\"/></RECORD>"),
         ADXImportError(Kind::invalidRecord, 1,
                        QStringLiteral("XML or record structure is malformed in FREQ"))},
        {"\">\" in a quoted attribute value",
         document(record("<MODE>FT8</MODE><X_A b=\"x>y\" c='>'>v</X_A>")), read},
    };
    // parsed() also checks every case against the whole-file and piece-wise readings.
    for (const auto& c : cases)
        EXPECT_EQ(failure(c.data), c.expected) << c.name;

    // A long note cut into many pieces keeps its line ends, references and characters.
    const QByteArray text =
        QByteArray("line\r\nlone\rCR &amp; &#xD;&#x1F600; ]] &gt; caf\xc3\xa9 \xf0\x9f\x98\x80 ");
    // A CR LF pair and a lone raw CR each become LF. The reference &#xD; keeps its CR, &#x1F600;
    // becomes the same character as the raw four bytes, and "]]" without ">" stays as text.
    const QString expected =
        QString::fromUtf8("line\nlone\nCR & \r\U0001F600 ]] > caf\u00e9 \U0001F600 ").repeated(10);
    EXPECT_EQ(preview(withNote(text.repeated(10))).contacts.value(0).notes, expected);
}

// A long text is cut to the pieces' size whatever it repeats, so no piece holds it whole.
TEST(ADXImport, PiecesCutEveryLongText)
{
    // Each unit is repeated 100,000 times, so the note alone is 100,000 to 500,000 bytes. The
    // units cover plain text, CR runs, "]" runs, CR LF pairs, "]]" followed by CR, and entity
    // references.
    for (const QByteArray unit : {"n", "\r", "]", "\r\n", "]]\r", "&amp;"}) {
        const QByteArray data =
            document(record("<MODE>FT8</MODE><NOTES_INTL>" + unit.repeated(100'000) + "</NOTES_INTL>"));
        // Splits with a piece size of 1,000 and reads every piece through more() and next().
        XMLTokenPieces pieces(data, 1'000);
        qsizetype largest = 0;
        while (pieces.more())
            largest = std::max(largest, pieces.next().size());
        // The 1,100 bound allows a piece to run a little past 1,000 bytes, but not to hold the
        // long text whole. The unit is printed in hex because several units are control bytes.
        EXPECT_LT(largest, 1'100) << unit.toHex().constData();
    }
}

// Real files read in pieces as read whole: the program's own exports of the reference logbooks and the fuzz
// target's seeds.
TEST(ADXImport, RealFilesReadAsInTheWholeFile)
{
    QList<QByteArray> files;
    // Each JSON logbook is loaded as the store loads it, then turned into an ADX file by the
    // exporter.
    const QDir references(QStringLiteral(VELMO_SOURCE_DIR "/tests/logbook/data"));
    for (const QString& name : references.entryList({QStringLiteral("*.json")})) {
        QFile file(references.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(name);
        // Logbook files, some holding what only an earlier build took in: read as the store reads them.
        const auto contacts = LocalLogbookStore(references.filePath(name)).load();
        const auto* list = std::get_if<QList<LocalQSO>>(&contacts);
        // A logbook that the store does not load as a contact list is skipped.
        if (!list)
            continue;
        // Each contact is exported alone first. Only those the exporter accepts are kept, so one
        // refused contact does not lose the whole file.
        QList<LocalQSO> writable; // notes with characters XML cannot hold are left out
        for (const LocalQSO& contact : *list)
            if (std::holds_alternative<QByteArray>(
                    ADIFLogbookExporter::exportContacts({contact}, ADIFExportFormat::adx)))
                writable.append(contact);
        // All writable contacts of one logbook are exported together into a single ADX file.
        if (!writable.isEmpty())
            files.append(value(ADIFLogbookExporter::exportContacts(writable, ADIFExportFormat::adx)));
    }
    // Seed files are read as they are, with no export step.
    const QDir seeds(QStringLiteral(VELMO_SOURCE_DIR "/fuzz/logbook/seeds/adx_import_fuzz"));
    for (const QString& name : seeds.entryList(QDir::Files)) {
        QFile file(seeds.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(name);
        files.append(file.readAll());
    }
    // Guards against the directories being empty or unreadable, which would otherwise pass with
    // nothing tested.
    ASSERT_GE(files.size(), 5);
    // Each file must give at least one contact. Files up to 100,000 bytes are also checked
    // piece-wise by parsed().
    for (const QByteArray& file : files)
        EXPECT_FALSE(preview(file).contacts.isEmpty());
}

TEST(ADXImport, RecordOutcomes)
{
    struct Case {
        const char* name;
        QByteArray data;
        ADXImportError expected;
    };
    // A date with spaces around it fails as a missing required field, although a MODE padded with
    // spaces is accepted in the first test. An APP element from another program does not supply a
    // MODE.
    const std::vector<Case> cases{
        {"no records", "<ADX><HEADER/><RECORDS/></ADX>", ADXImportError(Kind::noRecords)},
        {"NOTES with NOTES_INTL",
         document(record("<MODE>FT8</MODE><NOTES>a</NOTES><NOTES_INTL>b</NOTES_INTL>")),
         ADXImportError(Kind::invalidRecord, 1, QStringLiteral("repeated NOTES field"))},
        {"empty record", document(record() + "<RECORD/>"),
         ADXImportError(Kind::invalidRecord, 2, QStringLiteral("requires QSO_DATE, TIME_ON, CALL and FREQ"))},
        {"spaces around the date",
         document("<RECORD><QSO_DATE> 20240301 </QSO_DATE><TIME_ON>1230</TIME_ON><CALL>K1ABC</CALL>"
                  "<FREQ>14.074</FREQ><MODE>FT8</MODE></RECORD>"),
         ADXImportError(Kind::invalidRecord, 1, QStringLiteral("requires QSO_DATE, TIME_ON, CALL and FREQ"))},
        {"APP of another program",
         document(record("<APP PROGRAMID=\"Other\" FIELDNAME=\"ORIGINALMODE\" TYPE=\"S\">Other</APP>")),
         ADXImportError(Kind::invalidRecord, 1, QStringLiteral("MODE is missing or cannot be mapped"))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure(c.data), c.expected) << c.name;
    // Record refusals put the record number and detail into the message and end with "Nothing was
    // imported."
    EXPECT_EQ(message(ADXImportError(Kind::invalidRecord, 1, QStringLiteral("repeated NOTES field"))),
              "ADX record 1: repeated NOTES field. Nothing was imported.");
}

// A character XML refuses in a field's text is told by its kind, raw or by reference: a control character,
// or one no file can carry, as the contact form tells them.
TEST(ADXImport, ACharacterXMLRefusesIsToldByItsKind)
{
    // The two details this test tells apart: a control character, or a character no file can
    // carry, which includes U+FFFE, U+FFFF and a lone surrogate given by reference.
    const ADXImportError control(Kind::invalidRecord, 1, QStringLiteral("control character in NOTES_INTL"));
    const ADXImportError unwritable(Kind::invalidRecord, 1,
                                    QStringLiteral("character no file can carry in NOTES_INTL"));
    const struct {
        const char* name;
        QByteArray note;
        std::optional<ADXImportError> expected;
    } cases[] = {
        {"ESC",
         "a\x1b"
         "b",
         control},
        {"ESC by reference", "a&#27;b", control},
        {"U+FFFE",
         "a\xef\xbf\xbe"
         "b",
         unwritable},
        {"U+FFFF",
         "a\xef\xbf\xbf"
         "b",
         unwritable},
        {"U+FFFE by reference", "a&#xFFFE;b", unwritable},
        {"U+FFFF by decimal reference", "a&#65535;b", unwritable},
        {"half of a surrogate pair by reference", "a&#xD800;b", unwritable},
        {"a whole pair, raw",
         "a\xf0\x9f\x87\xba"
         "b",
         std::nullopt},
    };
    // Each note sits in record 1, so each refusal reports record 1 and NOTES_INTL. A raw character
    // and its numeric reference, hex or decimal, must give the same detail.
    for (const auto& c : cases)
        EXPECT_EQ(failure(document(record("<MODE>FT8</MODE><NOTES_INTL>" + c.note + "</NOTES_INTL>"))),
                  c.expected)
            << c.name;
}

// In record 2 the repeated CALL is reported, although an element with a child follows it in the
// same record.
TEST(ADXImport, RepeatsAndIgnoredNamesAsInADI)
{
    // The repeat ends the reading before the broken element after it is met.
    EXPECT_EQ(
        failure(document(record() + "<RECORD><CALL>K1ABC</CALL><CALL>K1ABC</CALL><X><Y/></X></RECORD>")),
        ADXImportError(Kind::invalidRecord, 2, QStringLiteral("repeated CALL field")));
    QByteArray unknown;
    // Builds 30 unknown fields named Z29 down to Z00, in descending order.
    for (int i = 29; i >= 0; --i)
        unknown += "<Z" + QByteArray::number(i).rightJustified(2, '0') + ">x</Z" +
                   QByteArray::number(i).rightJustified(2, '0') + ">";
    const ADIFImportPreview read = preview(document(record(unknown + "<MODE>FT8</MODE>")));
    // Only IgnoredFieldNames::listed names are kept. The first is Z00, showing that the list is
    // sorted rather than kept in file order, and the rest are only counted.
    EXPECT_EQ(read.ignoredFieldNames.size(), IgnoredFieldNames::listed);
    EXPECT_EQ(read.ignoredFieldNames.first(), "Z00");
    EXPECT_EQ(read.moreIgnoredFieldCount, 30 - IgnoredFieldNames::listed);
}

TEST(ADXImport, SizeAndRecordLimits)
{
    const QByteArray one = record();
    // 10,000 records is the most accepted; one more is refused as tooManyRecords, with no record
    // number.
    EXPECT_EQ(preview(document(one.repeated(10'000))).contacts.size(), 10'000);
    EXPECT_EQ(failure(document(one.repeated(10'001))), ADXImportError(Kind::tooManyRecords));
    const QByteArray doc = document(one);
    // Spaces after the root pad the file to exactly maximumBytes, which is accepted. One more byte
    // is refused as tooLarge. At this size parsed() skips the piece-wise cross-checks.
    const QByteArray padded = doc + QByteArray(ADXLogbookImporter::maximumBytes - doc.size(), ' ');
    EXPECT_EQ(preview(padded).contacts.size(), 1);
    EXPECT_EQ(failure(padded + " "), ADXImportError(Kind::tooLarge));
    // The importer accepts exactly the size the exporter may write, so every exported file can be
    // read back.
    EXPECT_EQ(ADXLogbookImporter::maximumBytes, ADIFLogbookExporter::maximumBytes);
    EXPECT_EQ(message(ADXImportError(Kind::tooLarge)), "ADX file exceeds 20 MB. No contacts were imported.");
}

TEST(ADXImport, ReadsBackWhatTheExporterWrote)
{
    // The note holds XML special characters, a CR LF pair and a lone CR. A raw CR in a file reads
    // back as LF, as the first test shows, so equality here needs the exporter to write the CRs in
    // a form that keeps them.
    LocalQSO ft4 = contact(QStringLiteral("DL/AB1CD"), utc(2024, 3, 1, 14, 5, 9));
    ft4.mode = QSOMode::ft4;
    ft4.notes = QString::fromUtf8("<caf\u00e9 & \"bar\">\r\n line\rCR");
    ft4.radioModel = QString::fromUtf8("IC-705 \u00e9dition");
    // The second contact has mode other and no original mode, unlike the app element case in the
    // first test.
    LocalQSO plainOther = contact(QStringLiteral("JA1ZZZ"));
    plainOther.mode = QSOMode::other;
    const QList<LocalQSO> original{ft4, plainOther};
    const ADIFImportPreview read =
        preview(value(ADIFLogbookExporter::exportContacts(original, ADIFExportFormat::adx)));
    ASSERT_EQ(read.contacts.size(), 2);
    for (int i = 0; i < 2; ++i) {
        LocalQSO back = read.contacts[i];
        // The import gives its own ids, so the id is copied from the original before the whole
        // contact is compared.
        back.id = original[i].id;
        EXPECT_EQ(back, original[i]) << i;
    }
}

} // namespace
} // namespace velmo::adx_import_test
