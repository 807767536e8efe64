#include "logbook/adif/adif_export.h"
#include "logbook/adif/adx_import.h"
#include "logbook_test_support.h"

namespace velmo::adx_import_test
{
namespace
{
using namespace logbook_test;
using Kind = ADXImportError::Kind;

const QByteArray required = "<QSO_DATE>20240301</QSO_DATE><TIME_ON>1230</TIME_ON><CALL>K1ABC</CALL>"
                            "<FREQ>14.074</FREQ>";

QByteArray document(const QByteArray& records,
                    const QByteArray& header = "<HEADER><ADIF_VER>3.1.6</ADIF_VER></HEADER>")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ADX>\n  " + header + "\n  <RECORDS>\n" + records +
           "\n  </RECORDS>\n</ADX>\n";
}

QByteArray record(const QByteArray& extra = "<MODE>FT8</MODE>")
{
    return "    <RECORD>" + required + extra + "</RECORD>\n";
}

using Outcome = std::variant<ADIFImportPreview, ADXImportError>;

// The reader takes a file in pieces; wherever they end, it finds the same: every document of these tests is
// also read in pieces of a few bytes, cutting characters, tags, entities and line ends, and in one piece.
Outcome parsed(const QByteArray& data)
{
    Outcome whole = ADXLogbookImporter::parse(data);
    if (data.size() > 100'000)
        return whole;
    for (const qsizetype pieceBytes :
         {qsizetype(4), qsizetype(5), qsizetype(7), qsizetype(64), data.size() + 4}) {
        Outcome cut = ADXLogbookImporter::parseInPieces(data, pieceBytes);
        if (auto* read = std::get_if<ADIFImportPreview>(&cut);
            read && std::holds_alternative<ADIFImportPreview>(whole))
            for (qsizetype i = 0;
                 i < read->contacts.size() && i < std::get<ADIFImportPreview>(whole).contacts.size(); ++i)
                read->contacts[i].id = std::get<ADIFImportPreview>(whole).contacts[i].id;
        EXPECT_EQ(cut.index(), whole.index())
            << "pieces of " << pieceBytes << ": " << data.right(150).constData();
        if (cut.index() == whole.index()) {
            if (whole.index() == 0) {
                EXPECT_EQ(exactly(std::get<0>(cut).contacts), exactly(std::get<0>(whole).contacts))
                    << pieceBytes;
                EXPECT_EQ(std::get<0>(cut).ignoredFieldNames, std::get<0>(whole).ignoredFieldNames);
            } else {
                EXPECT_EQ(std::get<1>(cut), std::get<1>(whole)) << "pieces of " << pieceBytes;
            }
        }
    }
    return whole;
}

ADIFImportPreview preview(const QByteArray& data)
{
    return value(parsed(data));
}

std::optional<ADXImportError> failure(const QByteArray& data)
{
    return error(parsed(data));
}

TEST(ADXImport, ReadsRecordsTheWayTheADIReaderDoes)
{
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
    EXPECT_EQ(read.contacts[1].mode, QSOMode::other);
    EXPECT_FALSE(read.contacts[1].originalADIFMode.has_value());
    EXPECT_EQ(read.ignoredFieldNames, (QStringList{"ADIF_VER", "QSL_SENT"}));
}

TEST(ADXImport, RefusesWhatIsNotAPlainADXDocument)
{
    struct Case {
        const char* name;
        QByteArray data;
    };
    const std::vector<Case> cases{
        {"doctype", "<!DOCTYPE ADX>" + document(record())},
        {"entity text in a comment", document("<!-- <!entity x 'y'> -->" + record())},
        {"undeclared entity", document(record("<MODE>FT8</MODE><NOTES>&nbsp;</NOTES>"))},
        {"CDATA", document(record("<MODE>FT8</MODE><NOTES_INTL><![CDATA[x]]></NOTES_INTL>"))},
        {"attribute on CALL", document("<RECORD><CALL a=\"b\">K1ABC</CALL></RECORD>")},
        {"missing HEADER", "<ADX><RECORDS>" + record() + "</RECORDS></ADX>"},
        {"RECORDS before HEADER", "<ADX><RECORDS/><HEADER/></ADX>"},
        {"no RECORDS", "<ADX><HEADER/></ADX>"},
        {"other root", "<ADIF><HEADER/><RECORDS/></ADIF>"},
        {"text inside RECORD", document("<RECORD>stray" + required + "<MODE>FT8</MODE></RECORD>")},
        {"text inside ADX", "<ADX>x<HEADER/><RECORDS/></ADX>"},
        {"child in a field", document(record("<MODE>FT8<B>x</B></MODE>"))},
        {"child in a skipped field", document(record("<MODE>FT8</MODE><QSL><B/></QSL>"))},
        {"child in a header field", document(record(), "<HEADER><ADIF_VER><B/></ADIF_VER></HEADER>")},
        {"unbalanced", document(record()).replace("</RECORDS>", "")},
        {"undeclared prefix", document(record("<MODE>FT8</MODE><x:NOTES>a</x:NOTES>"))},
        {"not UTF-8",
         document(record("<MODE>FT8</MODE><NOTES_INTL>\xe9</NOTES_INTL>")).replace("UTF-8", "ISO-8859-1")},
        {"second root", document(record()) + "<ADX/>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure(c.data), ADXImportError(Kind::malformed)) << c.name;
}

TEST(ADXImport, RecordOutcomes)
{
    struct Case {
        const char* name;
        QByteArray data;
        ADXImportError expected;
    };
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
    EXPECT_EQ(message(ADXImportError(Kind::invalidRecord, 1, QStringLiteral("repeated NOTES field"))),
              "ADX record 1: repeated NOTES field. Nothing was imported.");
}

TEST(ADXImport, RepeatsAndIgnoredNamesAsInADI)
{
    // The repeat ends the reading before the broken element after it is met.
    EXPECT_EQ(
        failure(document(record() + "<RECORD><CALL>K1ABC</CALL><CALL>K1ABC</CALL><X><Y/></X></RECORD>")),
        ADXImportError(Kind::invalidRecord, 2, QStringLiteral("repeated CALL field")));
    QByteArray unknown;
    for (int i = 29; i >= 0; --i)
        unknown += "<Z" + QByteArray::number(i).rightJustified(2, '0') + ">x</Z" +
                   QByteArray::number(i).rightJustified(2, '0') + ">";
    const ADIFImportPreview read = preview(document(record(unknown + "<MODE>FT8</MODE>")));
    EXPECT_EQ(read.ignoredFieldNames.size(), IgnoredFieldNames::listed);
    EXPECT_EQ(read.ignoredFieldNames.first(), "Z00");
    EXPECT_EQ(read.moreIgnoredFieldCount, 30 - IgnoredFieldNames::listed);
}

TEST(ADXImport, SizeAndRecordLimits)
{
    const QByteArray one = record();
    EXPECT_EQ(preview(document(one.repeated(10'000))).contacts.size(), 10'000);
    EXPECT_EQ(failure(document(one.repeated(10'001))), ADXImportError(Kind::tooManyRecords));
    const QByteArray doc = document(one);
    const QByteArray padded = doc + QByteArray(ADXLogbookImporter::maximumBytes - doc.size(), ' ');
    EXPECT_EQ(preview(padded).contacts.size(), 1);
    EXPECT_EQ(failure(padded + " "), ADXImportError(Kind::tooLarge));
    EXPECT_EQ(ADXLogbookImporter::maximumBytes, ADIFLogbookExporter::maximumBytes);
    EXPECT_EQ(message(ADXImportError(Kind::tooLarge)), "ADX file exceeds 20 MB. No contacts were imported.");
}

TEST(ADXImport, ReadsBackWhatTheExporterWrote)
{
    LocalQSO ft4 = contact(QStringLiteral("DL/AB1CD"), utc(2024, 3, 1, 14, 5, 9));
    ft4.mode = QSOMode::ft4;
    ft4.notes = QString::fromUtf8("<caf\u00e9 & \"bar\">\r\n\tline\rCR");
    ft4.radioModel = QString::fromUtf8("IC-705 \u00e9dition");
    LocalQSO plainOther = contact(QStringLiteral("JA1ZZZ"));
    plainOther.mode = QSOMode::other;
    const QList<LocalQSO> original{ft4, plainOther};
    const ADIFImportPreview read =
        preview(value(ADIFLogbookExporter::exportContacts(original, ADIFExportFormat::adx)));
    ASSERT_EQ(read.contacts.size(), 2);
    for (int i = 0; i < 2; ++i) {
        LocalQSO back = read.contacts[i];
        back.id = original[i].id;
        EXPECT_EQ(back, original[i]) << i;
    }
}

} // namespace
} // namespace velmo::adx_import_test
