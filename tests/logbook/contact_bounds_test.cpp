// What one text value may cost, judged alike at every way in: the ADI and ADX readers, the backup restore and
// the add and edit forms. A value of real text at its limit is taken and comes back from both exports as it
// went in; one past a bound (marks in a row, code units, characters) is refused with its place. A logbook
// that an earlier build let such a value into still loads, and its contact can be fixed or removed.
#include "logbook/adif/adif_export.h"
#include "logbook/adif/adif_import.h"
#include "logbook/adif/adx_import.h"
#include "logbook/contact/contact_fields.h"
#include "logbook/file/local_logbook_store.h"
#include "logbook/file/logbook_json.h"
#include "logbook/logbook_settle.h"
#include "logbook/logbook_window_controller.h"
#include "logbook_test_support.h"
#include "support/isolated_text.h"
#include "support/text_bounds.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

namespace velmo::contact_bounds_test
{
namespace
{
using namespace logbook_test;

QString marks(const QString& base, qsizetype count)
{
    return base + QString(count, QChar(0x0301));
}

QString times(const QString& unit, qsizetype count)
{
    QString text;
    text.reserve(unit.size() * count);
    for (qsizetype i = 0; i < count; ++i)
        text += unit;
    return text;
}

QByteArray adiField(const QString& name, const QString& value)
{
    const QByteArray bytes = value.toUtf8();
    return '<' + name.toLatin1() + ':' + QByteArray::number(bytes.size()) + '>' + bytes;
}

QString xmlEscaped(QString text)
{
    return text.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;"));
}

// One record of a good contact with `field` set to `value` (MY_RIG or NOTES; NOTES_INTL in ADX).
QByteArray adiFile(const QString& field, const QString& value)
{
    return "<EOH>" + adiField("QSO_DATE", "20240301") + adiField("TIME_ON", "1405") +
           adiField("CALL", "K1ABC") + adiField("FREQ", "14.074") + adiField("MODE", "FT8") +
           adiField(field, value) + "<EOR>";
}

QByteArray adxFile(const QString& field, const QString& value)
{
    const QString element = field == u"NOTES" ? QStringLiteral("NOTES_INTL") : field;
    return ("<?xml version=\"1.0\" "
            "encoding=\"UTF-8\"?><ADX><HEADER/><RECORDS><RECORD><QSO_DATE>20240301</QSO_DATE>"
            "<TIME_ON>1405</TIME_ON><CALL>K1ABC</CALL><FREQ>14.074</FREQ><MODE>FT8</MODE><" +
            element + ">" + xmlEscaped(value) + "</" + element + "></RECORD></RECORDS></ADX>")
        .toUtf8();
}

std::variant<ADIFImportPreview, QString> readADIF(const QByteArray& bytes, ADIFExportFormat format)
{
    if (format == ADIFExportFormat::adi) {
        const auto read = ADILogbookImporter::parse(bytes);
        if (const auto* failure = std::get_if<ADIImportError>(&read))
            return message(*failure);
        return std::get<ADIFImportPreview>(read);
    }
    const auto read = ADXLogbookImporter::parse(bytes);
    if (const auto* failure = std::get_if<ADXImportError>(&read))
        return message(*failure);
    return std::get<ADIFImportPreview>(read);
}

// A contact taken in comes back from each export that can carry it with every field as it was.
void expectBothExportsGiveItBack(const LocalQSO& taken, const std::string& what)
{
    for (const ADIFExportFormat format : {ADIFExportFormat::adi, ADIFExportFormat::adx}) {
        const auto exported = ADIFLogbookExporter::exportContacts({taken}, format);
        if (const auto* refused = std::get_if<ADIFExportError>(&exported)) {
            // Only ADI refuses, and only what is not ASCII.
            EXPECT_EQ(refused->kind, ADIFExportError::Kind::requiresUnicode) << what;
            EXPECT_EQ(format, ADIFExportFormat::adi) << what;
            continue;
        }
        const auto back = readADIF(std::get<QByteArray>(exported), format);
        ASSERT_TRUE(std::holds_alternative<ADIFImportPreview>(back))
            << what << ": " << qPrintable(std::get<QString>(back));
        ASSERT_EQ(std::get<ADIFImportPreview>(back).contacts.size(), 1) << what;
        LocalQSO again = std::get<ADIFImportPreview>(back).contacts.first();
        again.id = taken.id;
        EXPECT_EQ(exactly({again}), exactly({taken})) << what;
    }
}

struct Shape {
    const char* name;
    QString value;
    bool taken; // at both limits: within the notes' and the radio note's bounds alike
};

// Values at and past each limit. `limit` is the field's limit in user-perceived characters.
QList<Shape> shapes(qsizetype limit)
{
    // Real characters of many code units each: an emoji family member with a skin tone and a subdivision
    // flag (14 units), a Hangul syllable of three jamo, a Devanagari cluster, a letter with two marks.
    const QString worker = QString::fromUtf8("\U0001F469\U0001F3FD\u200D\U0001F4BB");
    const QString scotland =
        QString::fromUtf8("\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F");
    const QString hangul = QString::fromUtf8("\u1112\u1161\u11AB");
    const QString devanagari = QString::fromUtf8("\u0915\u094D\u0937\u093F");
    return {
        {"30 marks on one letter", marks("e", 30), true},
        {"31 marks on one letter", marks("e", 31), false},
        {"1,000 marks on one letter", marks("e", 1'000), false},
        {"20,000 marks on one letter", marks("e", 20'000), false},
        {"20,000 marks alone", QString(20'000, QChar(0x0301)), false},
        {"two runs of 30 marks", marks(marks("a", 30) + "b", 30), true},
        {"accented Latin at the limit", times(QString::fromUtf8("e\u0301"), limit), true},
        {"precomposed accents past the limit", times(QString::fromUtf8("\u00e9"), limit + 1), false},
        {"Cyrillic at the limit", times(QString::fromUtf8("\u0416"), limit), true},
        {"CJK at the limit", times(QString::fromUtf8("\u5317"), limit), true},
        {"Hangul jamo at the limit", times(hangul, limit), true},
        {"Hangul jamo past the limit", times(hangul, limit + 1), false},
        {"Devanagari at the limit", times(devanagari, limit), true},
        {"emoji sequences at the limit", times(worker, limit), true},
        {"subdivision flags at the limit", times(scotland, limit), true},
        {"subdivision flags past the limit", times(scotland, limit + 1), false},
        {"a letter and its marks at the limit", times(marks("a", 2), limit), true},
        {"ASCII at the limit", QString(limit, u'n'), true},
        {"ASCII past the limit", QString(limit + 1, u'n'), false},
    };
}

class ContactBounds : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("logbook-v1.json"));
    LogbookWindowController controller{LocalLogbookStore(path), [] { return QStringLiteral("G90"); }};
    LogbookPageState& state = controller.state;

    // The file as an earlier build wrote it: the encoder the store uses, whatever the contacts hold.
    void writeFile(const QList<LocalQSO>& contacts) const
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(LogbookJSON::encodeFile(contacts));
    }
    QList<LocalQSO> stored() const { return value(LocalLogbookStore(path).load()); }
};

// One verdict for a value at every way in: white space at an end of a callsign, a report or an imported mode
// (a TAB included) is dropped, and its letters upper-cased, by the forms, both readers and the backup restore
// alike.
TEST(ContactValues, EveryWayInTrimsAValueAlike)
{
    const struct {
        const char* name;
        ContactField field;
        QString given;
        QString taken;
    } cases[] = {
        {"callsign", ContactField::callsign, QStringLiteral(" k1abc\t"), QStringLiteral("K1ABC")},
        {"sent report", ContactField::sentReport, QStringLiteral(" 59 "), QStringLiteral("59")},
        {"received report", ContactField::receivedReport, QStringLiteral("+05  "), QStringLiteral("+05")},
        {"mode", ContactField::mode, QStringLiteral("\tjt65 "), QStringLiteral("JT65")},
    };
    for (const auto& c : cases) {
        const ContactFieldRow& row = ContactFields::row(c.field);
        const auto taken = [&](const LocalQSO& contact) {
            const QString* value = row.value(contact);
            return value ? *value : QStringLiteral("(none)");
        };
        // Both readers: one record, the field given, the others as a good contact has them.
        QMap<QString, QString> fields{
            {"CALL", "K1ABC"}, {"MODE", "FT8"}, {"RST_SENT", "-10"}, {"RST_RCVD", "+05"}};
        fields[row.adiName] = c.given;
        QByteArray adi = "<EOH>" + adiField("QSO_DATE", "20240301") + adiField("TIME_ON", "1405") +
                         adiField("FREQ", "14.074");
        QString adx =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ADX><HEADER/><RECORDS><RECORD>"
                           "<QSO_DATE>20240301</QSO_DATE><TIME_ON>1405</TIME_ON><FREQ>14.074</FREQ>");
        for (auto field = fields.cbegin(); field != fields.cend(); ++field) {
            adi += adiField(field.key(), field.value());
            adx += '<' + field.key() + '>' + xmlEscaped(field.value()) + "</" + field.key() + '>';
        }
        adi += "<EOR>";
        adx += QStringLiteral("</RECORD></RECORDS></ADX>");
        for (const auto& [format, bytes] :
             {std::pair{ADIFExportFormat::adi, adi}, std::pair{ADIFExportFormat::adx, adx.toUtf8()}}) {
            const auto read = readADIF(bytes, format);
            ASSERT_TRUE(std::holds_alternative<ADIFImportPreview>(read))
                << c.name << ": " << qPrintable(std::get<QString>(read));
            EXPECT_EQ(taken(std::get<ADIFImportPreview>(read).contacts.value(0)), c.taken)
                << c.name << " " << qPrintable(ADIFExportFormats::rawValue(format));
        }

        // The backup restore.
        LocalQSO inBackup = contact();
        if (c.field == ContactField::mode)
            inBackup.mode = QSOMode::other;
        row.set(inBackup, c.given);
        const auto restored = LocalLogbookStore::previewBackup(LogbookJSON::encodeFile({inBackup}));
        ASSERT_TRUE(std::holds_alternative<QList<LocalQSO>>(restored)) << c.name;
        EXPECT_EQ(taken(value(restored).value(0)), c.taken) << c.name << " restored";

        // The forms, for the fields they type.
        if (!row.input)
            continue;
        LocalQSOInput input;
        input.startedAt = utc(2024, 3, 1, 14, 5);
        input.callsign = QStringLiteral("K1ABC");
        input.frequencyMHz = QStringLiteral("14.074");
        input.*row.input = c.given;
        const auto made = LocalLogbookStore::makeContact(QUuid::createUuid(), input, std::nullopt, true);
        ASSERT_TRUE(std::holds_alternative<LocalQSO>(made)) << c.name;
        EXPECT_EQ(taken(std::get<LocalQSO>(made)), c.taken) << c.name << " typed";
    }
}

TEST_F(ContactBounds, EveryWayInTakesOrRefusesAValueAlikeAndNamesItsPlace)
{
    struct Field {
        QString adif;   // the record field
        QString edited; // as the form and the backup refusal name it
        qsizetype limit;
        LocalLogbookError characters, bounds;
    };
    const Field fields[] = {
        {"NOTES", "notes", 1'000, LocalLogbookError::invalidNotes, LocalLogbookError::notesBeyondBounds},
        {"MY_RIG", "radio note", 40, LocalLogbookError::invalidRadioModel,
         LocalLogbookError::radioModelBeyondBounds},
    };
    for (const Field& field : fields) {
        for (const Shape& shape : shapes(field.limit)) {
            const std::string what = field.adif.toStdString() + ", " + shape.name;
            const bool notes = field.adif == u"NOTES";
            const bool ascii = std::all_of(shape.value.begin(), shape.value.end(),
                                           [](QChar c) { return c.unicode() < 0x80; });

            // The readers.
            for (const ADIFExportFormat format : {ADIFExportFormat::adi, ADIFExportFormat::adx}) {
                const QString raw = ADIFExportFormats::rawValue(format);
                const auto read = readADIF(format == ADIFExportFormat::adi ? adiFile(field.adif, shape.value)
                                                                           : adxFile(field.adif, shape.value),
                                           format);
                const QString shown =
                    notes && format == ADIFExportFormat::adx ? QStringLiteral("NOTES_INTL") : field.adif;
                if (format == ADIFExportFormat::adi && !ascii) {
                    EXPECT_EQ(std::get_if<QString>(&read) ? std::get<QString>(read) : QString(),
                              "ADI record 1: non-ASCII data in " + shown + ". Nothing was imported.")
                        << what;
                } else if (shape.taken) {
                    ASSERT_TRUE(std::holds_alternative<ADIFImportPreview>(read))
                        << what << ' ' << raw.toStdString() << ": " << qPrintable(std::get<QString>(read));
                    const LocalQSO& taken = std::get<ADIFImportPreview>(read).contacts.first();
                    EXPECT_EQ(notes ? taken.notes : taken.radioModel, shape.value) << what;
                    expectBothExportsGiveItBack(taken, what);
                } else {
                    EXPECT_EQ(std::get_if<QString>(&read) ? std::get<QString>(read) : QString(),
                              raw + " record 1: a field exceeds this logbook's validated limits in " + shown +
                                  ". Nothing was imported.")
                        << what;
                }
            }

            // The backup restore: the contact is the second in the file.
            LocalQSO inBackup = contact(QStringLiteral("K2ABC"));
            (notes ? inBackup.notes : inBackup.radioModel) = shape.value;
            std::optional<RefusedContact> refused;
            const auto restored = LocalLogbookStore::previewBackup(
                LogbookJSON::encodeFile({contact(QStringLiteral("K1ABC"), utc(2025, 1, 1)), inBackup}),
                &refused);
            if (shape.taken) {
                EXPECT_EQ(exactly({value(restored).value(1)}), exactly({inBackup})) << what;
            } else {
                EXPECT_EQ(error(restored), LocalLogbookError::invalidFile) << what;
                EXPECT_EQ(refused, (RefusedContact{2, notes ? ContactField::notes : ContactField::radioModel,
                                                   inBackup.callsign, inBackup.startedAt}))
                    << what;
            }

            // The forms: the add form's notes, the edit form's radio note.
            QFile::remove(path);
            controller.reloadLogbook();
            ASSERT_TRUE(logbook_test::settle(controller));
            if (notes) {
                state.qso.callsign = QStringLiteral("K3ABC");
                state.qso.frequencyMHz = QStringLiteral("14.074");
                state.qso.startedAt = utc(2024, 3, 1, 14, 5);
                state.qso.notes = shape.value;
                controller.saveLogbookContact();
                ASSERT_TRUE(logbook_test::settle(controller));
            } else {
                writeFile({contact(QStringLiteral("K3ABC"))});
                controller.reloadLogbook();
                ASSERT_TRUE(logbook_test::settle(controller));
                controller.beginEditingLogbookContact(state.logbookContacts.first());
                state.editQSO.radioModel = shape.value;
                controller.saveEditedLogbookContact(state.logbookContacts.first().id);
                ASSERT_TRUE(logbook_test::settle(controller));
            }
            if (shape.taken) {
                ASSERT_EQ(stored().size(), 1) << what << ": " << qPrintable(state.logbookStatus);
                EXPECT_EQ(notes ? stored().first().notes : stored().first().radioModel, shape.value) << what;
                expectBothExportsGiveItBack(stored().first(), what);
            } else {
                const bool beyondCharacters = shape.value.size() <= TextBounds::codeUnitBound(field.limit) &&
                                              TextBounds::isStreamSafe(shape.value);
                EXPECT_EQ(state.logbookStatus, message(beyondCharacters ? field.characters : field.bounds))
                    << what;
                EXPECT_TRUE(state.logbookStatus.contains(notes ? QStringLiteral("Notes") : field.edited))
                    << what;
                controller.cancelEdit();
            }
        }
    }
}

// A control character at either end of a free text or the call sign, removed in the edit form, leaves the
// stored contact clean, and both exports then go through; left in, the save is refused naming the field.
TEST_F(ContactBounds, AControlCharacterAtEitherEndIsEditedAway)
{
    QList<char16_t> controls;
    for (char16_t c = 0; c < 0x20; ++c)
        if (c != u'\n' && c != u'\r')
            controls.append(c);
    for (char16_t c = 0x7f; c <= 0x9f; ++c)
        controls.append(c);
    enum class Where { callsign, radioModel, notes };
    for (const Where where : {Where::callsign, Where::radioModel, Where::notes}) {
        for (const char16_t c : controls) {
            for (const bool atStart : {true, false}) {
                const QString clean =
                    where == Where::callsign ? QStringLiteral("K1ABC") : QStringLiteral("G90");
                const QString dirty = atStart ? QChar(c) + clean : clean + QChar(c);
                const std::string what = std::to_string(int(where)) + " U+" +
                                         QString::number(c, 16).toStdString() +
                                         (atStart ? " first" : " last");
                LocalQSO held = contact();
                // A file from an earlier build may hold one in a free text; the call sign only ever arrives
                // in the form.
                if (where == Where::radioModel)
                    held.radioModel = dirty;
                if (where == Where::notes)
                    held.notes = dirty;
                writeFile({held});
                controller.reloadLogbook();
                ASSERT_TRUE(logbook_test::settle(controller));
                ASSERT_EQ(state.logbookContacts.size(), 1) << what << ": " << qPrintable(state.logbookStatus);

                // Left in (typed into the call sign), another field changed: refused with its field, or, for
                // a call sign whose trim drops it, saved clean.
                controller.beginEditingLogbookContact(state.logbookContacts.first());
                if (where == Where::callsign)
                    state.editQSO.callsign = dirty;
                state.editQSO.sentReport = QStringLiteral("-01");
                controller.saveEditedLogbookContact(held.id);
                ASSERT_TRUE(logbook_test::settle(controller));
                if (where == Where::radioModel) {
                    EXPECT_EQ(state.logbookStatus, message(LocalLogbookError::radioModelControlCharacter))
                        << what;
                } else if (where == Where::notes) {
                    EXPECT_EQ(state.logbookStatus, message(LocalLogbookError::notesControlCharacter)) << what;
                } else if (state.editingQSOID) {
                    EXPECT_EQ(state.logbookStatus, message(LocalLogbookError::invalidCallsign)) << what;
                }
                controller.cancelEdit();

                // Removed in the form: stored clean.
                controller.beginEditingLogbookContact(state.logbookContacts.first());
                if (where == Where::callsign)
                    state.editQSO.callsign = clean;
                if (where == Where::radioModel)
                    state.editQSO.radioModel = clean;
                if (where == Where::notes)
                    state.editQSO.notes = clean;
                controller.saveEditedLogbookContact(held.id);
                ASSERT_TRUE(logbook_test::settle(controller));
                const LocalQSO saved = stored().value(0);
                EXPECT_EQ(saved.callsign, QStringLiteral("K1ABC")) << what;
                EXPECT_EQ(saved.radioModel, where == Where::radioModel ? clean : held.radioModel) << what;
                EXPECT_EQ(saved.notes, where == Where::notes ? clean : held.notes) << what;
                for (const ADIFExportFormat format : {ADIFExportFormat::adi, ADIFExportFormat::adx})
                    EXPECT_TRUE(std::holds_alternative<QByteArray>(
                        ADIFLogbookExporter::exportContacts({saved}, format)))
                        << what;
            }
        }
    }
}

// A logbook an earlier build let hostile notes into loads with every contact kept. Its exports and a
// restore of its backup name the contact; an edit that leaves the notes so is refused naming them; fixed,
// the contact saves and exports; removed, it is gone and the rest stays.
TEST_F(ContactBounds, ALogbookHoldingAValuePastItsBoundsStaysEditable)
{
    LocalQSO hostile = contact(QStringLiteral("DL2XYZ"), utc(2024, 3, 2));
    hostile.notes = marks("e", 200'000);
    LocalQSO tabbed = contact(QStringLiteral("JA1AAA"), utc(2024, 3, 3));
    tabbed.notes = QStringLiteral("col1\tcol2");
    const LocalQSO plain = contact(QStringLiteral("K1ABC"), utc(2024, 3, 1));
    writeFile({tabbed, hostile, plain});
    controller.reloadLogbook();
    ASSERT_TRUE(logbook_test::settle(controller));
    ASSERT_EQ(state.logbookContacts.size(), 3) << qPrintable(state.logbookStatus);

    const auto exported = ADIFLogbookExporter::exportContacts(state.logbookContacts, ADIFExportFormat::adx);
    ASSERT_TRUE(std::holds_alternative<ADIFExportError>(exported));
    EXPECT_EQ(message(std::get<ADIFExportError>(exported)),
              "A contact has a field past this logbook's validated limits: " + isolatedText(u"DL2XYZ") +
                  " at 2024-03-02 00:00 UTC, in its "
                  "notes. Edit the notes. No file was exported.");
    // No backup is saved that the restore would refuse: the first such contact is named, newest first.
    controller.files.exportLogbookBackup();
    ASSERT_TRUE(logbook_test::settle(controller));
    EXPECT_EQ(state.logbookStatus,
              "A contact holds a value that a backup restore would refuse: " + isolatedText(u"JA1AAA") +
                  " at 2024-03-03 00:00 UTC, in "
                  "its notes. Edit the notes. No backup was saved.");

    controller.beginEditingLogbookContact(hostile);
    state.editQSO.callsign = QStringLiteral("DL2XYA");
    controller.saveEditedLogbookContact(hostile.id);
    ASSERT_TRUE(logbook_test::settle(controller));
    EXPECT_EQ(state.logbookStatus, message(LocalLogbookError::notesBeyondBounds));
    EXPECT_EQ(stored().value(1).callsign, QStringLiteral("DL2XYZ"));
    state.editQSO.notes = QStringLiteral("fixed");
    controller.saveEditedLogbookContact(hostile.id);
    ASSERT_TRUE(logbook_test::settle(controller));
    EXPECT_EQ(state.logbookStatus, "Updated contact locally. Nothing was sent to the radio.");
    EXPECT_EQ(stored().value(1).notes, QStringLiteral("fixed"));
    EXPECT_EQ(stored().value(1).callsign, QStringLiteral("DL2XYA"));

    controller.requestRemoval(tabbed.id);
    controller.confirmRemoval();
    ASSERT_TRUE(logbook_test::settle(controller));
    EXPECT_EQ(state.logbookStatus, "Removed contact from the local logbook.");
    ASSERT_EQ(stored().size(), 2);
    for (const ADIFExportFormat format : {ADIFExportFormat::adi, ADIFExportFormat::adx})
        EXPECT_TRUE(
            std::holds_alternative<QByteArray>(ADIFLogbookExporter::exportContacts(stored(), format)));
}

// A character no ADIF file can carry (U+FFFE, U+FFFF, half of a surrogate pair) is refused where it would
// come in, so the forms never save what no export gives out; one an earlier build kept names its contact at
// the export and is edited away.
TEST_F(ContactBounds, ACharacterNoADIFFileCanCarryIsRefusedAtTheFormsAndTheBackup)
{
    const QString unwritable[] = {QString(QChar(0xfffe)), QString(QChar(0xffff)), QString(QChar(0xd800)),
                                  QString(QChar(0xdc00))};
    for (const QString& character : unwritable) {
        const std::string what = "U+" + QString::number(character[0].unicode(), 16).toStdString();
        QFile::remove(path);
        controller.reloadLogbook();
        ASSERT_TRUE(logbook_test::settle(controller));
        state.qso.callsign = QStringLiteral("K3ABC");
        state.qso.frequencyMHz = QStringLiteral("14.074");
        state.qso.startedAt = utc(2024, 3, 1, 14, 5);
        state.qso.notes = "a" + character + "b";
        controller.saveLogbookContact();
        ASSERT_TRUE(logbook_test::settle(controller));
        EXPECT_EQ(state.logbookStatus, message(LocalLogbookError::notesUnwritableCharacter)) << what;
        EXPECT_TRUE(stored().isEmpty()) << what;
        // The file's UTF-8 has no form for half a pair: no earlier build can have kept one.
        if (character[0].isSurrogate())
            continue;

        LocalQSO kept = contact(QStringLiteral("K1ABC"), utc(2024, 3, 1, 14, 5));
        kept.radioModel = "G90" + character;
        writeFile({kept});
        controller.reloadLogbook();
        ASSERT_TRUE(logbook_test::settle(controller));
        ASSERT_EQ(state.logbookContacts.size(), 1) << what << ": " << qPrintable(state.logbookStatus);
        for (const ADIFExportFormat format : {ADIFExportFormat::adi, ADIFExportFormat::adx}) {
            const auto exported = ADIFLogbookExporter::exportContacts(state.logbookContacts, format);
            ASSERT_TRUE(std::holds_alternative<ADIFExportError>(exported)) << what;
            EXPECT_EQ(message(std::get<ADIFExportError>(exported)),
                      "A contact holds a character that no ADIF file can carry (U+FFFE, U+FFFF or half of a "
                      "surrogate pair): " +
                          isolatedText(u"K1ABC") +
                          " at 2024-03-01 14:05 UTC, in its radio note. Edit the radio note. "
                          "No file was exported.")
                << what;
        }
        std::optional<RefusedContact> refused;
        EXPECT_EQ(error(LocalLogbookStore(path).exportBackup(&refused)), LocalLogbookError::invalidFile)
            << what;
        EXPECT_EQ(refused, (RefusedContact{1, ContactField::radioModel, kept.callsign, kept.startedAt}))
            << what;

        controller.beginEditingLogbookContact(state.logbookContacts.first());
        state.editQSO.sentReport = QStringLiteral("-01");
        controller.saveEditedLogbookContact(kept.id);
        ASSERT_TRUE(logbook_test::settle(controller));
        EXPECT_EQ(state.logbookStatus, message(LocalLogbookError::radioModelUnwritableCharacter)) << what;
        state.editQSO.radioModel = QStringLiteral("G90");
        controller.saveEditedLogbookContact(kept.id);
        ASSERT_TRUE(logbook_test::settle(controller));
        EXPECT_EQ(stored().first().radioModel, QStringLiteral("G90")) << what;
        for (const ADIFExportFormat format : {ADIFExportFormat::adi, ADIFExportFormat::adx})
            EXPECT_TRUE(
                std::holds_alternative<QByteArray>(ADIFLogbookExporter::exportContacts(stored(), format)))
                << what;
    }
}

// A repeated mark for Other is a bad own field: ignored and listed, the record with a valid MODE taken.
TEST_F(ContactBounds, ARepeatedOwnMarkNeverRefusesAGoodRecord)
{
    const QString mark = ADIFNames::otherMode.adiName;
    const QByteArray adi = "<EOH>" + adiField("QSO_DATE", "20240301") + adiField("TIME_ON", "1405") +
                           adiField("CALL", "K1ABC") + adiField("FREQ", "14.074") + adiField("MODE", "FT8") +
                           adiField(mark, "Other") + adiField(mark, "Other") + "<EOR>";
    const QByteArray app =
        "<APP PROGRAMID=\"ReruvIveveda\" FIELDNAME=\"ORIGINALMODE\" TYPE=\"S\">Other</APP>";
    QByteArray adx = adxFile(QStringLiteral("MY_RIG"), QStringLiteral("G90"));
    adx.replace("</RECORD>", app + app + "</RECORD>");
    for (const auto& [bytes, format] :
         {std::pair(adi, ADIFExportFormat::adi), std::pair(adx, ADIFExportFormat::adx)}) {
        const auto read = readADIF(bytes, format);
        ASSERT_TRUE(std::holds_alternative<ADIFImportPreview>(read)) << qPrintable(std::get<QString>(read));
        const ADIFImportPreview& preview = std::get<ADIFImportPreview>(read);
        EXPECT_EQ(preview.contacts.value(0).mode, QSOMode::ft8);
        EXPECT_EQ(preview.ignoredFieldNames, QStringList{mark});
    }
}

} // namespace
} // namespace velmo::contact_bounds_test
