/*
 * Tests the logbook's ADIF exporter against exact ADI and ADX bytes, and against the kind and
 * wording of each refusal. The helpers unwrap the exporter's result: the byte side through the
 * support `value`, the error side through `error`. Each test starts from the support `contact()`
 * and changes only the fields under test. The expected bytes show what that contact holds: K1ABC,
 * 2024-03-01 14:05 UTC, FT8 on 14.074 MHz, reports -10 and +05, radio G90. Stored values that a
 * reader would give back changed also go out in the program's own fields, after all the standard
 * ones. A refusal names the contact, when it was made, and every field at fault.
 */
#include "logbook/adif/adif_export.h"
#include "logbook_test_support.h"
#include "support/isolated_text.h"

namespace velmo::adif_export_test
{
namespace
{
using namespace logbook_test;

// Passes the result through the support `value`, so tests compare plain bytes.
QByteArray exported(const QList<LocalQSO>& list, ADIFExportFormat format)
{
    return value(ADIFLogbookExporter::exportContacts(list, format));
}

// The refusal side of the same result, as an optional; cases below use `value_or` or `ASSERT_TRUE`
// on it.
std::optional<ADIFExportError> exportError(const QList<LocalQSO>& list, ADIFExportFormat format)
{
    return error(ADIFLogbookExporter::exportContacts(list, format));
}

// Only the notes differ from the default contact, so a case pins its outcome on that one value.
LocalQSO withNotes(const QString& notes)
{
    LocalQSO qso = contact();
    qso.notes = notes;
    return qso;
}

// Same idea as `withNotes`, for the radio note, which goes out as MY_RIG.
LocalQSO withRadio(const QString& radioModel)
{
    LocalQSO qso = contact();
    qso.radioModel = radioModel;
    return qso;
}

// The header is a free text line, then ADIF_VER, PROGRAMID and EOH; each record ends in CRLF.
TEST(ADIExport, WritesTheHeaderAndOneCRLFLinePerContact)
{
    // Seconds are kept: 14:05:09 goes out as TIME_ON 140509.
    LocalQSO ft8 = contact(QStringLiteral("K1ABC"), utc(2024, 3, 1, 14, 5, 9));
    // 1930-01-01 still exports; the refusal cases below reject 1929-12-31 23:59:59.
    LocalQSO ft4 = contact(QStringLiteral("DL/AB1CD"), utc(1930, 1, 1));
    // FT4 goes out as MODE MFSK with SUBMODE FT4.
    ft4.mode = QSOMode::ft4;
    // With the reports and radio cleared, RST_SENT, RST_RCVD and MY_RIG are left out entirely
    // rather than written empty.
    ft4.sentReport.clear();
    ft4.receivedReport.clear();
    ft4.radioModel.clear();
    // A lone CR becomes CRLF, so the declared length counts a, CR, LF, b = 4.
    ft4.notes = QStringLiteral("a\rb");
    EXPECT_EQ(exported({ft8, ft4}, ADIFExportFormat::adi),
              QByteArray("Velmo Varovoz logbook export\r\n"
                         "<ADIF_VER:5>3.1.6<PROGRAMID:12>ReruvIveveda<EOH>\r\n"
                         "<QSO_DATE:8>20240301<TIME_ON:6>140509<CALL:5>K1ABC<FREQ:9>14.074000<MODE:3>FT8"
                         "<RST_SENT:3>-10<RST_RCVD:3>+05<MY_RIG:3>G90<EOR>\r\n"
                         "<QSO_DATE:8>19300101<TIME_ON:6>000000<CALL:8>DL/AB1CD<FREQ:9>14.074000<MODE:4>MFSK"
                         "<SUBMODE:3>FT4<NOTES:4>a\r\nb<EOR>\r\n"));
}

TEST(ADIExport, EveryLineBreakInNotesBecomesCRLF)
{
    // All three break forms must give the same four-byte value a CR LF b.
    for (const char* notes : {"a\nb", "a\rb", "a\r\nb"})
        EXPECT_TRUE(exported({withNotes(QString::fromLatin1(notes))}, ADIFExportFormat::adi)
                        .contains("<NOTES:4>a\r\nb<EOR>"))
            << notes;
}

TEST(ADIFExport, ModeFields)
{
    // A contact of mode Other with no imported mode writes no MODE at all, only the program's own
    // field holding "Other".
    LocalQSO plain = contact();
    plain.mode = QSOMode::other;
    // A submode on its own is not written as SUBMODE.
    plain.originalADIFSubmode = QStringLiteral("USB"); // not written as SUBMODE without a mode
    LocalQSO imported = contact();
    imported.mode = QSOMode::other;
    // With an imported mode, MODE and SUBMODE carry the imported texts.
    imported.originalADIFMode = QStringLiteral("SSB");
    imported.originalADIFSubmode = QStringLiteral("USB");
    const QByteArray adi = exported({plain, imported}, ADIFExportFormat::adi);
    EXPECT_TRUE(adi.contains("<FREQ:9>14.074000<VEV_UDAVOZAVODOZ_OZOZORIDAZAR:5>Other<RST_SENT"));
    EXPECT_TRUE(adi.contains("<MODE:3>SSB<SUBMODE:3>USB"));
    // Only the imported contact writes MODE, so the count is 1.
    EXPECT_EQ(adi.count("<MODE:"), 1);
    const QByteArray adx = exported({plain}, ADIFExportFormat::adx);
    // ADX carries a program field as an APP element with PROGRAMID, FIELDNAME and type S.
    EXPECT_TRUE(
        adx.contains("<APP PROGRAMID=\"ReruvIveveda\" FIELDNAME=\"ORIGINALMODE\" TYPE=\"S\">Other</APP>"));
    EXPECT_FALSE(adx.contains("<MODE>"));
}

// Values the readers would not give back as stored ride in this program's own fields after all others; the
// values the forms and the importer write need none.
TEST(ADIFExport, StoredValuesADIFWouldChangeFollowInOwnFields)
{
    LocalQSO odd = contact();
    odd.mode = QSOMode::other;
    // An empty imported mode is still written, as MODE:0 followed by its SUBMODE.
    odd.originalADIFMode = QStringLiteral("");
    odd.originalADIFSubmode = QStringLiteral("Q65");
    // The trailing space is kept in MY_RIG and repeated in the program's own rig field, because a
    // reader would not give it back.
    odd.radioModel = QStringLiteral("G90 ");
    odd.notes = QStringLiteral("x");
    const QByteArray adi = exported({odd}, ADIFExportFormat::adi);
    // The program's fields follow NOTES in this order: stored mode, imported mode, imported
    // submode, rig.
    EXPECT_TRUE(adi.endsWith("<FREQ:9>14.074000<MODE:0><SUBMODE:3>Q65<RST_SENT:3>-10<RST_RCVD:3>+05"
                             "<MY_RIG:4>G90 <NOTES:1>x<VEV_UDAVOZAVODOZ_STOREDMODE:5>Other"
                             "<VEV_UDAVOZAVODOZ_STOREDADIFMODE:0><VEV_UDAVOZAVODOZ_STOREDADIFSUBMODE:3>Q65"
                             "<VEV_UDAVOZAVODOZ_STOREDRIG:4>G90 <EOR>\r\n"))
        << adi.constData();
    const QByteArray adx = exported({odd}, ADIFExportFormat::adx);
    EXPECT_TRUE(
        adx.contains("<MY_RIG>G90 </MY_RIG><NOTES_INTL>x</NOTES_INTL>"
                     "<APP PROGRAMID=\"ReruvIveveda\" FIELDNAME=\"STOREDMODE\" TYPE=\"S\">Other</APP>"
                     "<APP PROGRAMID=\"ReruvIveveda\" FIELDNAME=\"STOREDADIFMODE\" TYPE=\"S\"></APP>"
                     "<APP PROGRAMID=\"ReruvIveveda\" FIELDNAME=\"STOREDADIFSUBMODE\" TYPE=\"S\">Q65</APP>"
                     "<APP PROGRAMID=\"ReruvIveveda\" FIELDNAME=\"STOREDRIG\" TYPE=\"S\">G90 </APP>"
                     "</RECORD>"))
        << adx.constData();

    // FT8 beside an imported MFSK/Q65 pair: MODE comes from FT8, no SUBMODE is written, and the
    // imported pair rides in the program's fields.
    LocalQSO ft8Beside = contact();
    ft8Beside.originalADIFMode = QStringLiteral("MFSK");
    ft8Beside.originalADIFSubmode = QStringLiteral("Q65");
    EXPECT_TRUE(exported({ft8Beside}, ADIFExportFormat::adi)
                    .contains("<MODE:3>FT8<RST_SENT:3>-10<RST_RCVD:3>+05<MY_RIG:3>G90"
                              "<VEV_UDAVOZAVODOZ_STOREDMODE:3>FT8<VEV_UDAVOZAVODOZ_STOREDADIFMODE:4>MFSK"
                              "<VEV_UDAVOZAVODOZ_STOREDADIFSUBMODE:3>Q65<EOR>"));

    QList<LocalQSO> usual;
    // One contact per mode, so no mode the form offers needs a program field.
    for (const QSOMode mode : QSOModes::allCases()) {
        usual.append(contact());
        usual.last().mode = mode;
    }
    for (const auto& [mode, submode] : {std::pair{"MFSK", std::optional<QString>()},
                                        {"SSB", "USB"},
                                        {"SSB", ""},
                                        {"OTHER", std::nullopt},
                                        {"FT4", "X"}}) {
        LocalQSO imported = contact();
        imported.mode = QSOMode::other;
        imported.originalADIFMode = QString::fromLatin1(mode);
        imported.originalADIFSubmode = submode;
        // A lower-case radio note with inner spaces comes back unchanged, so it needs no stored
        // rig field.
        imported.radioModel = QStringLiteral("ic-705 mk2");
        usual.append(imported);
    }
    for (const ADIFExportFormat format : {ADIFExportFormat::adi, ADIFExportFormat::adx})
        EXPECT_FALSE(exported(usual, format).contains("STORED"));
}

TEST(ADXExport, WritesEscapedElementsOneRecordPerLine)
{
    LocalQSO qso = contact();
    // The five XML specials become entities, CR becomes a character reference, and LF and é go out
    // raw (é as UTF-8 C3 A9).
    qso.notes = QString::fromUtf8("<&>\"' \r\n\u00e9");
    qso.radioModel.clear();
    // ADX writes notes in NOTES_INTL and puts each record on its own LF-ended line; the default
    // time of 14:05 gives 140500.
    EXPECT_EQ(
        exported({qso}, ADIFExportFormat::adx),
        QByteArray(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<ADX><HEADER><ADIF_VER>3.1.6</ADIF_VER><PROGRAMID>ReruvIveveda</PROGRAMID></HEADER><RECORDS>\n"
            "<RECORD><QSO_DATE>20240301</QSO_DATE><TIME_ON>140500</TIME_ON><CALL>K1ABC</CALL>"
            "<FREQ>14.074000</FREQ><MODE>FT8</MODE><RST_SENT>-10</RST_SENT><RST_RCVD>+05</RST_RCVD>"
            "<NOTES_INTL>&lt;&amp;&gt;&quot;&apos; &#xD;\n\xc3\xa9</NOTES_INTL></RECORD>\n"
            "</RECORDS></ADX>\n"));
}

TEST(ADIFExport, RefusesWhatTheFormatCannotHold)
{
    LocalQSO accentedRadio = contact();
    accentedRadio.radioModel = QString::fromUtf8("IC-7300 \u00e9dition");
    LocalQSO tabbedRadio = contact();
    tabbedRadio.radioModel = QStringLiteral("G90\tportable");
    LocalQSO controlRadio = contact();
    controlRadio.radioModel = QString(QChar(0x0001));
    LocalQSO early = contact(QStringLiteral("K1ABC"), utc(1929, 12, 31, 23, 59, 59));
    // Dates in year 10000 are refused, like those before 1930.
    LocalQSO late = contact(QStringLiteral("K1ABC"), utc(10000, 1, 1));
    struct Case {
        const char* name;
        QList<LocalQSO> list;
        ADIFExportFormat format;
        std::optional<ADIFExportError::Kind> expected;
    };
    using F = ADIFExportFormat;
    using E = ADIFExportError::Kind;
    // Precedence shows across contacts: a bad date in the second contact wins over an accent in
    // the first, and a tab in the second wins over an accent in the first.
    const std::vector<Case> cases{
        {"empty ADI", {}, F::adi, E::noContacts},
        {"empty ADX", {}, F::adx, E::noContacts},
        {"1929", {early}, F::adx, E::invalidDate},
        {"year 10000", {late}, F::adi, E::invalidDate},
        {"date before text", {withNotes(QString::fromUtf8("\u00e9")), early}, F::adi, E::invalidDate},
        {"accent in notes", {withNotes(QString::fromUtf8("\u00e9"))}, F::adi, E::requiresUnicode},
        {"tab in notes", {withNotes(QStringLiteral("a\tb"))}, F::adi, E::invalidADIText},
        // A control character first, in either format: no export writes one, so it must be edited.
        {"DEL in notes", {withNotes(QString(QChar(0x7f)))}, F::adi, E::invalidADIText},
        {"a tab wins over a later non-ASCII note",
         {withNotes(QString::fromUtf8("\u00e9")), withNotes(QStringLiteral("a\tb"))},
         F::adi,
         E::invalidADIText},
        // Every value is checked, not the notes alone.
        {"accent in radio note", {accentedRadio}, F::adi, E::requiresUnicode},
        {"tab in radio note", {tabbedRadio}, F::adi, E::invalidADIText},
        {"accent in radio note, ADX", {accentedRadio}, F::adx, std::nullopt},
        {"control character in radio note, ADX", {controlRadio}, F::adx, E::invalidXMLText},
        {"U+0001 in notes", {withNotes(QString(QChar(0x0001)))}, F::adx, E::invalidXMLText},
        {"U+FFFE in notes", {withNotes(QString(QChar(0xfffe)))}, F::adx, E::unwritable},
        {"lone surrogate", {withNotes(QString(QChar(0xd800)))}, F::adx, E::unwritable},
        {"tab in notes, ADX", {withNotes(QStringLiteral("a\tb"))}, F::adx, E::invalidXMLText},
        {"DEL in radio note, ADX", {withRadio(QString(QChar(0x7f)))}, F::adx, E::invalidXMLText},
        {"C1 control in notes, ADX", {withNotes(QString(QChar(0x85)))}, F::adx, E::invalidXMLText},
        {"emoji, ADX", {withNotes(QString::fromUtf8("\U0001F4FB"))}, F::adx, std::nullopt},
    };
    for (const auto& c : cases) {
        // `value_or` with a default error turns an unexpected success into a failed comparison
        // instead of an empty-optional access.
        if (c.expected)
            EXPECT_EQ(exportError(c.list, c.format).value_or(ADIFExportError{}).kind, *c.expected) << c.name;
        else
            EXPECT_TRUE(
                std::holds_alternative<QByteArray>(ADIFLogbookExporter::exportContacts(c.list, c.format)))
                << c.name;
    }
}

// ADI's non-ASCII refusal names the contact and every field at fault in it, each once.
TEST(ADIExport, ANonASCIIRefusalNamesEveryFieldAtFaultOnce)
{
    const QString accent = QString::fromUtf8("IC-7300 \u00e9dition");
    // The refusal shows the time to the minute, so this contact has no seconds.
    LocalQSO inNotes = contact(QStringLiteral("F5ABC"), utc(2024, 3, 1, 14, 5));
    inNotes.notes = accent;
    LocalQSO inRadio = inNotes;
    inRadio.radioModel = accent;
    inRadio.notes.clear();
    // Spaces at both ends also write the accented note into the stored rig field, yet the field is
    // still named once, as "radio note".
    LocalQSO inStoredRadio = inRadio; // spaces at its ends: written in the program's own field too
    inStoredRadio.radioModel = QStringLiteral(" ") + accent + QStringLiteral(" ");
    LocalQSO inBoth = inRadio;
    inBoth.notes = accent;
    LocalQSO inBothStored = inStoredRadio;
    inBothStored.notes = accent;
    // Builds the expected text with the callsign wrapped by `isolatedText`, as the exporter does.
    const auto refusal = [](const QString& callsign, const char* fields) {
        return QStringLiteral(
                   "A contact has non-ASCII notes: %1 at 2024-03-01 14:05 UTC, in its %2. Use Unicode "
                   "ADX export to preserve them.")
            .arg(isolatedText(callsign), QString::fromUtf8(fields));
    };
    // U+202E is non-ASCII, so the callsign is named as well, and the isolate marks U+2068 and
    // U+2069 close the override before " at".
    LocalQSO overridden = inNotes; // an unclosed right-to-left override, as an earlier build may have kept
    overridden.callsign = QString::fromUtf8("F5\u202eABC");
    const struct {
        const char* name;
        LocalQSO qso;
        QString expected;
    } cases[] = {
        // The README's sentence.
        {"notes", inNotes,
         QString::fromUtf8("A contact has non-ASCII notes: \u2068F5ABC\u2069 at 2024-03-01 14:05 UTC, in its "
                           "notes. Use Unicode ADX export to preserve them.")},
        {"radio note", inRadio, refusal(QStringLiteral("F5ABC"), "radio note")},
        {"stored radio note", inStoredRadio, refusal(QStringLiteral("F5ABC"), "radio note")},
        {"both", inBoth, refusal(QStringLiteral("F5ABC"), "radio note and notes")},
        {"both, the radio note in two fields", inBothStored,
         refusal(QStringLiteral("F5ABC"), "radio note and notes")},
        // The override ends with the callsign, before " at".
        {"override in the callsign", overridden,
         QString::fromUtf8(
             "A contact has non-ASCII notes: \u2068F5\u202eABC\u2069 at 2024-03-01 14:05 UTC, in "
             "its callsign and notes. Use Unicode ADX export to preserve them.")},
    };
    for (const auto& c : cases) {
        // A clean W1AW contact comes first, so the message must name the second contact, not the
        // first.
        const auto refused = exportError({contact(QStringLiteral("W1AW")), c.qso}, ADIFExportFormat::adi);
        ASSERT_TRUE(refused) << c.name;
        EXPECT_EQ(message(*refused), c.expected) << c.name;
    }
}

// A logbook holding a control character (taken in by an earlier build) is not stuck: the refusal names the
// first contact holding one and the field to edit, in either format.
TEST(ADIFExport, AControlCharacterRefusalNamesTheContactAndTheField)
{
    const LocalQSO clean = contact(QStringLiteral("W1AW"), utc(2024, 3, 2, 9, 0));
    LocalQSO inRadio = contact(QStringLiteral("K1ABC"), utc(2024, 3, 1, 14, 5, 9));
    inRadio.radioModel = QStringLiteral("G90\x1b");
    LocalQSO inNotes = contact(QStringLiteral("DL/AB1CD"), utc(2023, 12, 31, 23, 59));
    inNotes.notes = QStringLiteral("a\tb");
    // ADI names K1ABC (ESC in its radio note) because it precedes the tabbed DL/AB1CD in the list.
    EXPECT_EQ(message(*exportError({clean, inRadio, inNotes}, ADIFExportFormat::adi)),
              QStringLiteral(
                  "A contact has a control character ADI cannot represent: %1 at 2024-03-01 14:05 UTC, in "
                  "its radio note. Edit the radio note. No file was exported.")
                  .arg(isolatedText(u"K1ABC")));
    // In the reversed list the notes contact comes first and is named, with ADX's own wording.
    EXPECT_EQ(message(*exportError({clean, inNotes, inRadio}, ADIFExportFormat::adx)),
              QStringLiteral(
                  "A contact contains a control character that ADX cannot carry: %1 at 2023-12-31 23:59 UTC, "
                  "in its notes. Edit the notes. No file was exported.")
                  .arg(isolatedText(u"DL/AB1CD")));
    // Both fields at fault: both named, each once.
    LocalQSO inBoth = inRadio;
    inBoth.notes = QStringLiteral("a\tb");
    EXPECT_EQ(message(*exportError({clean, inBoth}, ADIFExportFormat::adi)),
              QStringLiteral(
                  "A contact has a control character ADI cannot represent: %1 at 2024-03-01 14:05 UTC, in "
                  "its radio note and notes. Edit the radio note and notes. No file was exported.")
                  .arg(isolatedText(u"K1ABC")));
    // The contact's own stored radio note field, written where the note has spaces at its ends, is named as
    // the radio note too.
    inRadio.radioModel = QStringLiteral(" G90\x0b");
    for (const ADIFExportFormat format : {ADIFExportFormat::adi, ADIFExportFormat::adx}) {
        const auto refused = exportError({inRadio}, format);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->field, "radio note");
        EXPECT_EQ(refused->callsign, "K1ABC");
    }
}

TEST(ADIFExport, RefusesADocumentOverTwentyMillionBytes)
{
    // 10,000 contacts of 1,000 ampersands: each escaped to five bytes in ADX.
    QList<LocalQSO> list;
    // 10,000 × 1,000 × 5 bytes gives 50,000,000 bytes of notes alone, well over the 20 MB limit.
    for (int i = 0; i < 10'000; ++i)
        list.append(withNotes(QString(1000, u'&')));
    EXPECT_EQ(exportError(list, ADIFExportFormat::adx), ADIFExportError::Kind::tooLarge);
    EXPECT_EQ(message(ADIFExportError::Kind::tooLarge), "The export exceeds 20 MB. No file was written.");
}

TEST(ADIFExportFormatText, RawValuesAndExtensions)
{
    // Raw values are case-sensitive: "ADX" maps to a format, "adi" does not, and the filename
    // extension is lower case.
    EXPECT_EQ(ADIFExportFormats::fromRawValue(u"ADX"), ADIFExportFormat::adx);
    EXPECT_EQ(ADIFExportFormats::fromRawValue(u"adi"), std::nullopt);
    EXPECT_EQ(ADIFExportFormats::filenameExtension(ADIFExportFormat::adi), "adi");
}

} // namespace
} // namespace velmo::adif_export_test
