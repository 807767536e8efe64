// What the ADI and ADX readers take in, both exports give out again; this program's own fields refine the
// standard ones and never override them. Each case runs through both real readers alike.
#include "logbook/adif/adif_contact_fields.h"
#include "logbook/adif/adif_export.h"
#include "logbook/adif/adif_field_value.h"
#include "logbook/adif/adif_import.h"
#include "logbook/adif/adx_import.h"
#include "logbook/contact/contact_text_rules.h"
#include "logbook_test_support.h"
#include "support/text_bounds.h"

namespace velmo::adif_exchange_rules_test
{
namespace
{
using namespace logbook_test;

using Field = std::pair<QString, QString>; // name as in ADI, value
using Record = QList<Field>;

// The ADI names of the program's own fields, used below both to build records and to check which
// names the preview lists as ignored.
const QString storedMode = ADIFNames::storedMode.adiName;
const QString storedADIFMode = ADIFNames::storedADIFMode.adiName;
const QString storedADIFSubmode = ADIFNames::storedADIFSubmode.adiName;
const QString storedRig = ADIFNames::storedRadioModel.adiName;
const QString otherMark = ADIFNames::otherMode.adiName;

// A record the readers accept as one FT8 contact; each test changes or adds one field of it.
Record goodRecord()
{
    return {{"QSO_DATE", "20240301"},
            {"TIME_ON", "1230"},
            {"CALL", "K1ABC"},
            {"FREQ", "14.074"},
            {"MODE", "FT8"}};
}

// The record with `name` set to `value`, added when it has no such field.
Record with(Record record, const QString& name, const QString& value)
{
    // Only the first field with a matching name is replaced, so a name already repeated keeps its
    // later copies unchanged.
    for (Field& field : record)
        if (field.first == name) {
            field.second = value;
            return record;
        }
    record.append({name, value});
    return record;
}

// Writes ADI with a plain-text header and one EOR per record, each field in the order the record
// lists it.
QByteArray adi(const QList<Record>& records)
{
    QByteArray out = "Written by a test\r\n<EOH>\r\n";
    for (const Record& record : records) {
        for (const auto& [name, value] : record) {
            const QByteArray bytes = value.toUtf8();
            // The length counts UTF-8 bytes, not characters. For example, "é" is written as
            // <NOTES:2> followed by its two bytes, as the ADI reader counts them.
            out += '<' + name.toLatin1() + ':' + QByteArray::number(bytes.size()) + '>' + bytes;
        }
        out += "<EOR>\r\n";
    }
    return out;
}

// Escapes a value for XML element text. Only & and < are replaced, along with control characters
// below 0x20 other than LF, and CR.
QByteArray xmlText(const QString& value)
{
    // Letters, digits and spaces, non-ASCII letters included, pass through as UTF-8 unchanged.
    if (std::all_of(value.begin(), value.end(), [](QChar c) { return c.isLetterOrNumber() || c == u' '; }))
        return value.toUtf8();
    QByteArray out;
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        // Control characters become hex references. A tab becomes "&#x9;", and U+0000 becomes
        // "&#x0;", a reference XML does not allow, so the ADX reader's XML reader refuses the
        // file. Characters such as 0x7f or 0x85 are at least 0x20 and pass through as raw UTF-8.
        if (u == u'&')
            out += "&amp;";
        else if (u == u'<')
            out += "&lt;";
        else if ((u < 0x20 && u != u'\n') || u == u'\r')
            out += "&#x" + QByteArray::number(u, 16) + ';'; // as a reference: CR would read as LF otherwise
        else
            out += QString(c).toUtf8();
    }
    return out;
}

// Writes ADX with an empty header and one RECORD element per record, its fields in the record's
// order.
QByteArray adx(const QList<Record>& records)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ADX><HEADER></HEADER><RECORDS>\n";
    for (const Record& record : records) {
        out += "<RECORD>";
        for (const auto& [name, value] : record) {
            // In ADX the notes travel in NOTES_INTL; the opening and closing tag names match
            // unless the field is one of the program's own.
            QByteArray open = name == u"NOTES" ? "NOTES_INTL" : name.toLatin1();
            QByteArray close = open;
            // An own field becomes an APP element carrying the PROGRAMID shown, its ADX field name
            // and type S. Its closing tag is APP, because the opening one holds the attributes.
            for (const ADIFApplicationField& own : ADIFNames::applicationFields)
                if (own.adiName == name) {
                    open = "APP PROGRAMID=\"ReruvIveveda\" FIELDNAME=\"" + own.adxFieldName.toLatin1() +
                           "\" TYPE=\"S\"";
                    close = "APP";
                }
            out += '<' + open + '>' + xmlText(value) + "</" + close + '>';
        }
        out += "</RECORD>\n";
    }
    return out + "</RECORDS></ADX>\n";
}

// Either the preview or the sentence the page shows for the refusal.
std::variant<ADIFImportPreview, QString> imported(const QList<Record>& records, ADIFExportFormat format)
{
    // Both branches turn the reader's error into the page's sentence, so a case can compare one
    // message across both formats.
    if (format == ADIFExportFormat::adi) {
        const auto read = ADILogbookImporter::parse(adi(records));
        if (const auto* failure = std::get_if<ADIImportError>(&read))
            return message(*failure);
        return std::get<ADIFImportPreview>(read);
    }
    const auto read = ADXLogbookImporter::parse(adx(records));
    if (const auto* failure = std::get_if<ADXImportError>(&read))
        return message(*failure);
    return std::get<ADIFImportPreview>(read);
}

// ADI first, then ADX; every loop over formats follows this order.
const ADIFExportFormat bothFormats[] = {ADIFExportFormat::adi, ADIFExportFormat::adx};

QString raw(ADIFExportFormat format)
{
    return ADIFExportFormats::rawValue(format);
}

// Every contact a reader took in is exported again by both exports (ADI asks for ADX only for non-ASCII
// text, which only ADX can bring) and read back as it was.
void expectExportedAgain(const QList<LocalQSO>& contacts, const std::string& what)
{
    // Each contact list goes out through one exporter and comes back through the matching reader.
    for (const ADIFExportFormat format : bothFormats) {
        const auto exported = ADIFLogbookExporter::exportContacts(contacts, format);
        // The only refusal accepted is requiresUnicode, and it skips the read-back for that format
        // alone; any other refusal fails the expectation.
        if (const auto* refused = std::get_if<ADIFExportError>(&exported)) {
            EXPECT_EQ(refused->kind, ADIFExportError::Kind::requiresUnicode)
                << what << ' ' << qPrintable(raw(format));
            continue;
        }
        const QByteArray& bytes = std::get<QByteArray>(exported);
        const ADIFImportPreview again = format == ADIFExportFormat::adi
                                            ? value(ADILogbookImporter::parse(bytes))
                                            : value(ADXLogbookImporter::parse(bytes));
        // An ASSERT in a void helper returns from the helper only; the calling test goes on with
        // its next case.
        ASSERT_EQ(again.contacts.size(), contacts.size()) << what;
        for (qsizetype i = 0; i < contacts.size(); ++i) {
            LocalQSO contact = again.contacts[i];
            // The id is copied from the original so it cannot make the comparison differ.
            contact.id = contacts[i].id;
            LocalQSO expected = contacts[i];
            // ADI notes come back with every line break as LF, the form the notes box gives.
            if (format == ADIFExportFormat::adi)
                expected.notes = ContactTextRules::withLineFeeds(expected.notes);
            EXPECT_EQ(exactly({contact}), exactly({expected})) << what << ' ' << qPrintable(raw(format));
        }
    }
}

// A field with a good value and, for the character's place, one inside it.
struct FreeField {
    // The field's ADI name.
    QString name;
    // A value the readers accept for that field on its own.
    QString value;
    // The index at which a test inserts its characters. For example, 4 in "20240301" gives "2024",
    // the character, then "0301". In " G90 " the index is 5, the value's length, so the character
    // goes at the end.
    qsizetype at;
};
// MY_RIG and NOTES appear twice with different places, so a character is tried inside, at the end
// and at the very start of free text.
const FreeField freeFields[] = {
    {"QSO_DATE", "20240301", 4},   {"TIME_ON", "1230", 2},  {"CALL", "K1ABC", 2},
    {"FREQ", "14.074", 2},         {"MODE", "FT8", 2},      {"SUBMODE", "FT4", 2},
    {"RST_SENT", "-10", 1},        {"RST_RCVD", "+05", 1},  {"MY_RIG", "IC-705", 3},
    {"NOTES", "a note", 1},        {"MY_RIG", "G90", 3},    {"NOTES", "end", 0},
    {storedRig, " G90 ", 5},       {storedMode, "FT8", 1},  {storedADIFMode, "MFSK", 2},
    {storedADIFSubmode, "Q65", 0}, {otherMark, "Other", 3},
};

// A control character in a standard field refuses the whole import, naming record 2 and the field.
// In an own field the field is ignored and listed while the record is still taken, unless the ADX
// file is refused by the XML reader first.
TEST(ADIFExchange, EveryControlCharacterInEveryFieldIsRefusedWithItsRecordAndFieldOrIgnoredInAnOwnOne)
{
    // XML cannot hold the first five even as references: the ADX reader's XML reader refuses those files,
    // and the refusal names the record and field all the same, an own field's included.
    const char16_t notInXML[] = {0x00, 0x01, 0x1b, 0x0b, 0x0c};
    // Tab, DEL and two C1 characters may stand in XML, so in ADX they reach the field checks
    // rather than the XML reader.
    const char16_t inXML[] = {0x09, 0x7f, 0x85, 0x9f};
    for (const FreeField& field : freeFields) {
        for (const ADIFExportFormat format : bothFormats) {
            QList<char16_t> characters(std::begin(notInXML), std::end(notInXML));
            characters.append(QList<char16_t>(std::begin(inXML), std::end(inXML)));
            for (const char16_t character : characters) {
                QString value = field.value;
                value.insert(field.at, QChar(character));
                // The bad value sits in the second record after a good one, so every message must
                // name record 2.
                const auto read = imported({goodRecord(), with(goodRecord(), field.name, value)}, format);
                const std::string what = field.name.toStdString() + " U+" +
                                         QString::number(character, 16).toStdString() + ' ' +
                                         raw(format).toStdString();
                // True only for ADX with a character XML cannot hold; then even an own field gets
                // the refusal sentence.
                const bool xmlRefuses =
                    format == ADIFExportFormat::adx &&
                    std::find(std::begin(notInXML), std::end(notInXML), character) != std::end(notInXML);
                // An own field holding it is a bad own field: ignored and listed, the record taken.
                if (ADIFContactFields::isOwnField(field.name) && !xmlRefuses) {
                    ASSERT_TRUE(std::holds_alternative<ADIFImportPreview>(read))
                        << what << ": " << qPrintable(std::get<QString>(read));
                    const ADIFImportPreview& preview = std::get<ADIFImportPreview>(read);
                    EXPECT_EQ(preview.ignoredFieldNames, QStringList{field.name}) << what;
                    // value(1) is the record holding the bad own field. An empty radio model and
                    // FT8 show that the field added nothing to the contact.
                    EXPECT_EQ(preview.contacts.value(1).radioModel, QString()) << what;
                    EXPECT_EQ(preview.contacts.value(1).mode, QSOMode::ft8) << what;
                    expectExportedAgain(preview.contacts, what);
                    continue;
                }
                ASSERT_TRUE(std::holds_alternative<QString>(read)) << what;
                // ADX carries notes in NOTES_INTL (see adx()), so its message names that element.
                const QString shown = format == ADIFExportFormat::adx && field.name == u"NOTES"
                                          ? QStringLiteral("NOTES_INTL")
                                          : field.name;
                QString expected = raw(format) + QStringLiteral(" record 2: control character in ") + shown +
                                   QStringLiteral(". Nothing was imported.");
                // In ADI, 0x85 and 0x9f are written as UTF-8 bytes of 0x80 or more, so the
                // non-ASCII check speaks instead. 0x7f stays below 0x80 and keeps the
                // control-character sentence.
                if (format == ADIFExportFormat::adi && character >= 0x80)
                    expected = QStringLiteral("ADI record 2: non-ASCII data in ") + shown +
                               QStringLiteral(". Nothing was imported.");
                EXPECT_EQ(std::get<QString>(read), expected) << what;
            }
        }
    }
}

// The ADX reader judges a field's control character once the XML reader has read the whole text, so a long
// text it takes in pieces gives what it gives read whole: an XML error later in the text still wins.
TEST(ADIFExchange, AControlCharacterInALongADXTextIsJudgedAsInTheWholeFile)
{
    // A hundred thousand tabs make the TIME_ON text long enough to arrive in many pieces.
    const QByteArray tabs(100'000, '\t');
    // With no tail, the tabs give the control-character sentence. With "&#xIG;", a reference that
    // is not hexadecimal placed after the tabs, the XML error wins.
    for (const auto& [tail, expected] :
         {std::pair(QByteArray(),
                    QStringLiteral("ADX record 1: control character in TIME_ON. Nothing was imported.")),
          std::pair(QByteArray("&#xIG;"),
                    QStringLiteral("ADX record 1: XML or record structure is malformed in "
                                   "TIME_ON. Nothing was imported."))}) {
        QByteArray data = adx({goodRecord()});
        // The long text follows "1230" inside the only record's TIME_ON element.
        data.replace("<TIME_ON>1230", "<TIME_ON>1230" + tabs + tail);
        // All three ways of reading must give the same sentence: whole, in pieces of 1,000, and in
        // one piece.
        for (const auto& read :
             {ADXLogbookImporter::parse(data), ADXLogbookImporter::parseInPieces(data, 1'000),
              ADXLogbookImporter::parseInOnePiece(data)}) {
            ASSERT_TRUE(std::holds_alternative<ADXImportError>(read));
            EXPECT_EQ(message(std::get<ADXImportError>(read)), expected);
        }
    }
}

// Inserting a filling may make a reader refuse the record; only what a reader accepts has to
// survive both exports and both readers unchanged.
TEST(ADIFExchange, EveryValueTakenInIsExportedAgain)
{
    // The same places hold line breaks, spaces and non-ASCII text instead: whatever a reader takes in of
    // them, both exports write and both readers read back unchanged.
    const QString fillings[] = {"\n", "\r", "\r\n", " ", "  \r\n ", QString::fromUtf8("\u00e9"), "~"};
    for (const FreeField& field : freeFields) {
        for (const QString& filling : fillings) {
            for (const ADIFExportFormat format : bothFormats) {
                QString value = field.value;
                value.insert(field.at, filling);
                // The filling inside the value, at the field's place.
                const Record odd = with(goodRecord(), field.name, value);
                // The filling at both ends. For example, for CALL with "\r\n" this gives
                // "\r\nK1ABC\r\n".
                const Record ends = with(goodRecord(), field.name, filling + field.value + filling);
                for (const Record& record : {odd, ends}) {
                    const auto read = imported({record, goodRecord()}, format);
                    const std::string what = field.name.toStdString() + ' ' +
                                             filling.toUtf8().toHex().toStdString() + ' ' +
                                             raw(format).toStdString();
                    // A refused record is acceptable here; only an accepted one is exported again.
                    if (const auto* preview = std::get_if<ADIFImportPreview>(&read))
                        expectExportedAgain(preview->contacts, what);
                }
            }
        }
    }
}

TEST(ADIFExchange, OwnFieldsRefineAndNeverOverride)
{
    // The characters are ASCII, so the value's UTF-8 size equals its 19,990,000 characters.
    const QString twentyMegabytes(19'990'000, u'S'); // within the file limit with the rest of the record
    struct Case {
        const char* name;
        QList<Field> fields; // added to the good record, or replacing its field
        QSOMode mode;
        // A {} in a case is std::nullopt: the contact keeps no original ADIF mode or submode.
        std::optional<QString> original, originalSub;
        QString radioModel;
        // The names the preview must list as ignored, in the preview's order.
        QStringList ignored;
    };
    // Each case names the mode, original mode, submode and radio model the contact must end with,
    // and which own fields are set aside.
    const std::vector<Case> cases{
        {"stored mode agreeing with MODE", {{storedMode, "FT8"}}, QSOMode::ft8, {}, {}, "", {}},
        {"another program's MODE stands", {{storedMode, "SSB"}}, QSOMode::ft8, {}, {}, "", {storedMode}},
        {"stored imported mode taken as every way in takes it",
         {{"MODE", "MFSK"},
          {"SUBMODE", "Q65"},
          {storedMode, "Other"},
          {storedADIFMode, "mfsk "},
          {storedADIFSubmode, "q65"}},
         QSOMode::other,
         "MFSK",
         "Q65",
         "",
         {}},
        {"stored imported mode beside another MODE",
         {{"MODE", "SSB"}, {storedMode, "Other"}, {storedADIFMode, "mfsk"}},
         QSOMode::ssb,
         {},
         {},
         "",
         {storedADIFMode, storedMode}},
        {"stored mode for an empty MODE with a submode",
         {{"MODE", ""},
          {"SUBMODE", "Q65"},
          {storedMode, "Other"},
          {storedADIFMode, ""},
          {storedADIFSubmode, "Q65"}},
         QSOMode::other,
         "",
         "Q65",
         "",
         {}},
        {"submode kept beside the mark for Other",
         {{"MODE", ""}, {otherMark, "Other"}, {storedMode, "Other"}, {storedADIFSubmode, "USB"}},
         QSOMode::other,
         {},
         "USB",
         "",
         {}},
        {"mark for Other beside a MODE", {{otherMark, "Other"}}, QSOMode::ft8, {}, {}, "", {otherMark}},
        {"stored imported mode alone", {{storedADIFMode, "lsb"}}, QSOMode::ft8, {}, {}, "", {storedADIFMode}},
        {"XYZ", {{storedMode, "XYZ"}}, QSOMode::ft8, {}, {}, "", {storedMode}},
        {"ft8", {{storedMode, "ft8"}}, QSOMode::ft8, {}, {}, "", {storedMode}},
        {"OTHER", {{storedMode, "OTHER"}}, QSOMode::ft8, {}, {}, "", {storedMode}},
        {"FT8 and a space", {{storedMode, "FT8 "}}, QSOMode::ft8, {}, {}, "", {storedMode}},
        {"empty", {{storedMode, ""}}, QSOMode::ft8, {}, {}, "", {storedMode}},
        {"20 MB", {{storedMode, twentyMegabytes}}, QSOMode::ft8, {}, {}, "", {storedMode}},
        {"imported mode no contact may hold",
         {{"MODE", "MFSK"}, {storedMode, "Other"}, {storedADIFMode, QString(41, u'M')}},
         QSOMode::other,
         "MFSK",
         {},
         "",
         {storedADIFMode, storedMode}},
        {"stored radio note taken trimmed",
         {{"MY_RIG", " G90 "}, {storedRig, " G90 "}},
         QSOMode::ft8,
         {},
         {},
         "G90",
         {}},
        {"stored radio note with a line break taken trimmed",
         {{"MY_RIG", "G90"}, {storedRig, "G90\n"}},
         QSOMode::ft8,
         {},
         {},
         "G90",
         {}},
        {"a MY_RIG edited elsewhere stands",
         {{"MY_RIG", "IC-705"}, {storedRig, "FT-991A"}},
         QSOMode::ft8,
         {},
         {},
         "IC-705",
         {storedRig}},
        {"stored radio note without MY_RIG", {{storedRig, "G90 "}}, QSOMode::ft8, {}, {}, "", {storedRig}},
        {"stored radio note over its limit",
         {{"MY_RIG", "G90"}, {storedRig, "G90" + QString(40, u' ')}},
         QSOMode::ft8,
         {},
         {},
         "G90",
         {storedRig}},
        // A repeated own field is bad like any other: ignored, never refusing the record.
        {"stored mode twice",
         {{"MODE", "MFSK"}, {storedMode, "Other"}, {storedMode, "Other"}, {storedADIFMode, "mfsk"}},
         QSOMode::other,
         "MFSK",
         {},
         "",
         {storedADIFMode, storedMode}},
        {"stored radio note twice",
         {{"MY_RIG", "G90"}, {storedRig, "G90 "}, {storedRig, "G90 "}, {storedRig, "G90 "}},
         QSOMode::ft8,
         {},
         {},
         "G90",
         {storedRig}},
        {"20 MB stored radio note",
         {{"MY_RIG", "G90"}, {storedRig, twentyMegabytes}},
         QSOMode::ft8,
         {},
         {},
         "G90",
         {storedRig}},
    };
    for (const Case& c : cases) {
        Record record = goodRecord();
        // A name's first use goes through with(), replacing a field of the good record or adding
        // it. Each later use appends a repeat; for example, "stored radio note twice" ends with
        // three stored radio fields.
        QStringList named; // a name a case gives twice is a repeated field
        for (const auto& [name, value] : c.fields) {
            if (named.contains(name))
                record.append({name, value});
            else
                record = with(record, name, value);
            named.append(name);
        }
        for (const ADIFExportFormat format : bothFormats) {
            const std::string what = std::string(c.name) + ' ' + raw(format).toStdString();
            const auto read = imported({record}, format);
            ASSERT_TRUE(std::holds_alternative<ADIFImportPreview>(read))
                << what << ": " << qPrintable(std::get<QString>(read));
            const ADIFImportPreview& preview = std::get<ADIFImportPreview>(read);
            const LocalQSO& contact = preview.contacts.value(0);
            EXPECT_EQ(contact.mode, c.mode) << what;
            EXPECT_EQ(contact.originalADIFMode, c.original) << what;
            EXPECT_EQ(contact.originalADIFSubmode, c.originalSub) << what;
            EXPECT_EQ(contact.radioModel, c.radioModel) << what;
            EXPECT_EQ(preview.ignoredFieldNames, c.ignored) << what;
            if (c.fields.size() < 6)
                expectExportedAgain(preview.contacts, what);
        }
    }
}

// The value kept of a field read as far as its limit gives the record exactly what the whole value gives,
// whatever the pieces it arrives in.
TEST(ADIFExchange, AFieldReadAsFarAsItsLimitGivesWhatTheWholeValueGives)
{
    // An e followed by a combining acute: two code units that show as one letter, so 40 repeats
    // are 80 code units.
    const QString combining = QString::fromUtf8("e\u0301");
    const QList<QString> shapes{
        "",
        " ",
        "K1ABC",
        " k1abc ",
        QString(20, u'K'),
        QString(21, u'K'),
        " " + QString(20, u'K') + "\r\n",
        "K1ABC" + QString(100, u' '),
        "K" + QString(30, u' ') + "1",
        QString(1000, u' ') + "K1ABC",
        "14.074",
        "0014.074",
        QString(5000, u'0') + "14.074000",
        QString(5000, u'0'),
        "00.5",
        "0",
        " 0 ",
        QString(50, u'0') + "x",
        "FT8",
        " ft8 ",
        QString(40, u'M'),
        QString(41, u'M'),
        " " + QString(40, u'M') + " ",
        "20240301",
        "2024030\r\n",
        "20240301\r\n",
        "1230",
        "123000",
        "1230000",
        combining.repeated(40),
        combining.repeated(41),
        " " + combining.repeated(40) + " ",
        QString(999, u'n') + "\r\n",
        QString(1001, u'n'),
        QString(1000, u'n') + "\r\n",
        // One character under a run of combining marks: stream-safe, one over, and far past every bound.
        "e" + QString(30, QChar(0x0301)),
        "e" + QString(31, QChar(0x0301)),
        " e" + QString(1'000, QChar(0x0301)) + " ",
        "e" + QString(20'000, QChar(0x0301)),
        QString(20'000, QChar(0x0301)),
    };
    // Every standard field the readers use and every own field, each given every shape in turn.
    const QStringList names{"QSO_DATE", "TIME_ON",      "CALL",   "FREQ",  "MODE",
                            "SUBMODE",  "RST_SENT",     "MY_RIG", "NOTES", storedRig,
                            storedMode, storedADIFMode, otherMark};
    // Builds a contact straight from a field map as record 1 and returns it with the names it set
    // aside. The id is cleared so two calls can only differ in what the fields gave.
    const auto outcome = [](const ADIFRecordFields& fields) {
        IgnoredFieldNames unused;
        auto made = ADILogbookImporter::makeContact(fields, 1, &unused);
        ADIFImportPreview listed;
        unused.describe(listed);
        if (auto* contact = std::get_if<LocalQSO>(&made))
            contact->id = QUuid();
        return std::pair(made, listed.ignoredFieldNames);
    };
    for (const QString& name : names) {
        for (const QString& shape : shapes) {
            ADIFRecordFields whole;
            for (const auto& [fieldName, value] : goodRecord())
                whole[fieldName] = {value};
            // The whole value replaces the good record's field or adds it.
            whole[name] = {shape};
            // Own fields also get MY_RIG "G90", so a stored radio note has a MY_RIG to agree with;
            // without one it is ignored, as the case "stored radio note without MY_RIG" shows.
            if (name.startsWith(u"VEV"))
                whole[QStringLiteral("MY_RIG")] = {QStringLiteral("G90")};
            // Pieces of one code unit, of seven, and of 4096; the shapes reach 20,001 code units,
            // so even the largest size splits the longest ones.
            for (const qsizetype pieceSize : {qsizetype(1), qsizetype(7), qsizetype(4096)}) {
                // The value is built with the field's own limit and fed piece by piece, keeping
                // only as much as the limit needs; the record then gets that kept text in place of
                // the whole value.
                ADIFFieldValue kept(ADIFFieldLimits::of(name));
                for (qsizetype at = 0; at < shape.size(); at += pieceSize)
                    kept.append(QStringView(shape).mid(at, pieceSize));
                ADIFRecordFields bounded = whole;
                bounded[name] = {kept.text()};
                const auto expected = outcome(whole);
                const auto actual = outcome(bounded);
                const std::string what = name.toStdString() + " [" + shape.left(60).toStdString() +
                                         "] size " + std::to_string(shape.size()) + " pieces " +
                                         std::to_string(pieceSize);
                EXPECT_EQ(actual.second, expected.second) << what;
                // Both must be a contact or both an error; then the contacts, or the errors, must
                // match.
                ASSERT_EQ(actual.first.index(), expected.first.index()) << what;
                if (const auto* made = std::get_if<LocalQSO>(&expected.first))
                    EXPECT_EQ(exactly({std::get<LocalQSO>(actual.first)}), exactly({*made})) << what;
                else
                    EXPECT_EQ(std::get<ADIImportError>(actual.first),
                              std::get<ADIImportError>(expected.first))
                        << what;
                // A few characters past the limit, or, for one character under a run of marks, one code unit
                // past the limit's code-unit bound.
                const qsizetype limit = ADIFFieldLimits::of(name).maximumCharacters;
                // The kept text is at most the largest of: twice the limit plus 4, twice the
                // trimmed shape plus 2, and, for text that is not stream-safe only, the code-unit
                // bound plus 2. For a limit of 20 and "K1ABC", that is the largest of 44, 12 and
                // 0, which is 44.
                EXPECT_LE(kept.text().size(),
                          std::max<qsizetype>(
                              {2 * limit + 4, 2 * shape.trimmed().size() + 2,
                               TextBounds::isStreamSafe(shape) ? 0 : TextBounds::codeUnitBound(limit) + 2}))
                    << what;
            }
        }
    }
}

} // namespace
} // namespace velmo::adif_exchange_rules_test
