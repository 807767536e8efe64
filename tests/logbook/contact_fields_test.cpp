// Every text field of a contact, walked row by row through the table the program reads its fields from, is
// held to what the logbook promises of it at every way in: the add and edit forms, the ADI and ADX readers,
// both exports, the logbook file and the backup restore. The names, limits and characters below are the
// promises themselves, written out here and not taken from the table, so that a row changed by mistake
// fails a test.
#include "logbook/adif/adif_export.h"
#include "logbook/adif/adif_import.h"
#include "logbook/adif/adx_import.h"
#include "logbook/contact/contact_field_rules.h"
#include "logbook/contact/contact_fields.h"
#include "logbook/file/local_logbook_store.h"
#include "logbook/file/logbook_json.h"
#include "logbook/logbook_file_reads.h"
#include "logbook_test_support.h"
#include "support/isolated_text.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

namespace velmo::contact_fields_test
{
namespace
{
using namespace logbook_test;

// What the logbook promises of one text field.
struct Promise {
    ContactField field;
    QString adi;     // the record field in ADI
    QString adx;     // the element in ADX
    QString shown;   // as the forms' and the page's sentences name it
    int minimum;     // characters
    int maximum;     // characters
    QString allowed; // characters it takes, cycled to make a value (the first is no space)
    QString refused; // a character it refuses
    bool freeText;   // judged by its characters and bounds; an earlier build's file may hold any character
    QString LocalQSOInput::*input; // the form's field; none where no form types it
    void (*set)(LocalQSO&, const QString&);
};

const Promise promises[] = {
    {ContactField::callsign, "CALL", "CALL", "callsign", 3, 20, "K1/", "-", false, &LocalQSOInput::callsign,
     [](LocalQSO& c, const QString& v) { c.callsign = v; }},
    {ContactField::mode, "MODE", "MODE", "mode", 0, 40, "Q6 5~", QString::fromUtf8("\u00c9"), false, nullptr,
     [](LocalQSO& c, const QString& v) {
         c.mode = QSOMode::other;
         c.originalADIFMode = v;
     }},
    {ContactField::submode, "SUBMODE", "SUBMODE", "mode", 0, 40, "Q6 5~", QString::fromUtf8("\u00c9"), false,
     nullptr,
     [](LocalQSO& c, const QString& v) {
         c.mode = QSOMode::other;
         c.originalADIFMode = QStringLiteral("MFSK");
         c.originalADIFSubmode = v;
     }},
    {ContactField::sentReport, "RST_SENT", "RST_SENT", "reports", 0, 8, "5+9-", "/", false,
     &LocalQSOInput::sentReport, [](LocalQSO& c, const QString& v) { c.sentReport = v; }},
    {ContactField::receivedReport, "RST_RCVD", "RST_RCVD", "reports", 0, 8, "5+9-", "/", false,
     &LocalQSOInput::receivedReport, [](LocalQSO& c, const QString& v) { c.receivedReport = v; }},
    {ContactField::radioModel, "MY_RIG", "MY_RIG", "radio note", 0, 40, "n o", "\t", true,
     &LocalQSOInput::radioModel, [](LocalQSO& c, const QString& v) { c.radioModel = v; }},
    {ContactField::notes, "NOTES", "NOTES_INTL", "notes", 0, 1'000, "n o", "\t", true, &LocalQSOInput::notes,
     [](LocalQSO& c, const QString& v) { c.notes = v; }},
};

const Promise* promiseOf(ContactField field)
{
    for (const Promise& promise : promises)
        if (promise.field == field)
            return &promise;
    return nullptr;
}

// `count` characters of the field's own, none of them trimmed away or case-mapped where it comes in.
QString sample(const Promise& promise, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += promise.allowed[i % promise.allowed.size()];
    if (text.endsWith(u' '))
        text.back() = promise.allowed[0];
    return text;
}

// A value of the field and what the logbook does with it.
struct Case {
    const char* name;
    QString value;
    bool taken;
    bool keptInAFile; // what a logbook file written by an earlier build may hold
    ContactFieldRules::Fault fault;
    QString limitInSentence; // the limit the form's refusal names; empty for none
};

QList<Case> casesOf(const Promise& p)
{
    using Fault = ContactFieldRules::Fault;
    const QString english = QLocale(QLocale::English).toString(p.maximum);
    const Fault pastLimit = p.freeText ? Fault::characters : Fault::invalid;
    QList<Case> cases{
        {"at the limit", sample(p, p.maximum), true, true, Fault::invalid, {}},
        {"one past the limit", sample(p, p.maximum + 1), false, false, pastLimit, english},
        {"a refused character",
         sample(p, 1) + p.refused + sample(p, 1),
         false,
         p.freeText,
         p.freeText ? Fault::controlCharacter : Fault::invalid,
         {}},
    };
    if (p.minimum > 0) {
        cases.append({"at the minimum", sample(p, p.minimum), true, true, Fault::invalid, {}});
        cases.append({"one short of the minimum", sample(p, p.minimum - 1), false, false, pastLimit,
                      QString::number(p.minimum)});
    }
    return cases;
}

// A record of the reader's own base contact with the field set; both encodings of it.
QByteArray adiFile(const Promise& p, const QString& value)
{
    QList<std::pair<QString, QString>> fields{{"QSO_DATE", "20240301"},
                                              {"TIME_ON", "140500"},
                                              {"CALL", "K1ABC"},
                                              {"FREQ", "14.074"},
                                              {"MODE", "FT8"}};
    if (p.field == ContactField::submode)
        fields[4].second = QStringLiteral("MFSK");
    bool placed = false;
    for (auto& field : fields)
        if (field.first == p.adi) {
            field.second = value;
            placed = true;
        }
    if (!placed)
        fields.append({p.adi, value});
    QByteArray out = "<EOH>";
    for (const auto& [name, text] : fields) {
        const QByteArray bytes = text.toUtf8();
        out += '<' + name.toLatin1() + ':' + QByteArray::number(bytes.size()) + '>' + bytes;
    }
    return out + "<EOR>";
}

QByteArray adxFile(const Promise& p, const QString& value)
{
    const QByteArray adi = adiFile(p, value);
    QByteArray records;
    // The same fields, as elements: the ADI record is read back field by field.
    for (qsizetype at = adi.indexOf("<EOH>") + 5; adi[at + 1] != 'E';) {
        const qsizetype colon = adi.indexOf(':', at);
        const qsizetype close = adi.indexOf('>', colon);
        const QByteArray name = adi.mid(at + 1, colon - at - 1);
        const qsizetype length = adi.mid(colon + 1, close - colon - 1).toLongLong();
        const QByteArray element = name == p.adi.toLatin1() ? p.adx.toLatin1() : name;
        records += '<' + element + '>' +
                   adi.mid(close + 1, length).replace("&", "&amp;").replace("<", "&lt;") + "</" + element +
                   '>';
        at = close + 1 + length;
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ADX><HEADER/><RECORDS><RECORD>" + records +
           "</RECORD></RECORDS></ADX>";
}

// The contact the readers make of that record.
LocalQSO readBase(const Promise& p, const QString& value)
{
    LocalQSO contact;
    contact.startedAt = utc(2024, 3, 1, 14, 5);
    contact.callsign = QStringLiteral("K1ABC");
    contact.frequencyHz = 14'074'000;
    contact.mode = QSOMode::ft8;
    p.set(contact, value);
    return contact;
}

QString sentence(const ADIFExportError& error)
{
    return message(error);
}

class ContactFieldTable : public ::testing::Test
{
  protected:
    QTemporaryDir dir;

    QString written(const QString& name, const QByteArray& bytes) const
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    // The contact back from an export and the reader of its format, the id left as it was.
    static std::optional<LocalQSO> exportedAndReadBack(const LocalQSO& contact, ADIFExportFormat format)
    {
        const auto exported = ADIFLogbookExporter::exportContacts({contact}, format);
        if (!std::holds_alternative<QByteArray>(exported))
            return std::nullopt;
        const QByteArray& bytes = std::get<QByteArray>(exported);
        const auto read = format == ADIFExportFormat::adi ? value(ADILogbookImporter::parse(bytes))
                                                          : value(ADXLogbookImporter::parse(bytes));
        if (read.contacts.size() != 1)
            return std::nullopt;
        LocalQSO back = read.contacts.first();
        back.id = contact.id;
        return back;
    }
};

TEST_F(ContactFieldTable, EveryRowKeepsItsPromiseAtEveryWayIn)
{
    for (const ContactFieldRow& row : ContactFields::rows) {
        const Promise* promise = promiseOf(row.field);
        ASSERT_TRUE(promise) << "a row without its promise: " << row.adiName.data();
        const Promise& p = *promise;
        for (const Case& c : casesOf(p)) {
            const std::string what = p.adi.toStdString() + ", " + c.name;
            SCOPED_TRACE(what);
            LocalQSO held = contact();
            p.set(held, c.value);

            // The rule itself, and what a file of an earlier build may hold.
            const auto problem = ContactFieldRules::firstProblem(held);
            if (c.taken)
                EXPECT_EQ(problem, std::nullopt) << what;
            else
                EXPECT_EQ(problem, (ContactFieldRules::Problem{p.field, c.fault})) << what;
            EXPECT_EQ(ContactFieldRules::keptByEarlierBuilds(held), c.keptInAFile) << what;

            // The logbook file loads what it may hold; the backup restore takes only what the rule takes,
            // and names the field it refuses.
            const QString file = written("logbook-v1.json", LogbookJSON::encodeFile({held}));
            const auto loaded = LocalLogbookStore(file).load();
            if (c.keptInAFile)
                EXPECT_EQ(exactly(value(loaded)), exactly({held})) << what;
            else
                EXPECT_EQ(error(loaded), LocalLogbookError::invalidFile) << what;
            const auto restored = LogbookFileReads::readBackupPreview(file);
            ASSERT_TRUE(restored) << what;
            if (c.taken)
                EXPECT_EQ(exactly(value(*restored)), exactly({held})) << what;
            else
                EXPECT_EQ(std::get<QString>(*restored),
                          "The JSON backup " + isolatedText(u"logbook-v1.json") +
                              " is invalid: contact 1, in its " + p.shown + ". No contacts were imported.")
                    << what;

            // Both readers, by the field's names in each encoding.
            for (const ADIFExportFormat format : {ADIFExportFormat::adi, ADIFExportFormat::adx}) {
                const bool adi = format == ADIFExportFormat::adi;
                const QString raw = ADIFExportFormats::rawValue(format);
                const QString path = written("in." + raw, adi ? adiFile(p, c.value) : adxFile(p, c.value));
                const auto read = LogbookFileReads::readADIFPreview(path, format);
                if (c.taken) {
                    ASSERT_TRUE(read.preview)
                        << what << ' ' << raw.toStdString() << ": " << qPrintable(read.failure);
                    LocalQSO expected = readBase(p, c.value);
                    expected.id = read.preview->contacts.value(0).id;
                    EXPECT_EQ(exactly(read.preview->contacts), exactly({expected})) << what;
                    continue;
                }
                const QString name = adi ? p.adi : p.adx;
                const bool control = c.value.contains(u'\t');
                const bool nonASCII = c.value.contains(QChar(0xc9));
                const QString detail = control ? "control character in " + name
                                       : adi && nonASCII
                                           ? "non-ASCII data in " + name
                                           : "a field exceeds this logbook's validated limits in " + name;
                EXPECT_EQ(read.failure, raw + " record 1: " + detail + ". Nothing was imported.") << what;
            }

            // Both exports: a value taken comes back from each as it went; a free text an earlier build kept
            // past the rule is refused naming the field.
            for (const ADIFExportFormat format : {ADIFExportFormat::adi, ADIFExportFormat::adx}) {
                if (c.taken) {
                    const auto back = exportedAndReadBack(held, format);
                    ASSERT_TRUE(back) << what;
                    EXPECT_EQ(exactly({*back}), exactly({held})) << what;
                } else if (p.freeText) {
                    const auto exported = ADIFLogbookExporter::exportContacts({held}, format);
                    ASSERT_TRUE(std::holds_alternative<ADIFExportError>(exported)) << what;
                    EXPECT_TRUE(sentence(std::get<ADIFExportError>(exported))
                                    .endsWith("in its " + p.shown + ". Edit the " + p.shown +
                                              ". No file was exported."))
                        << what << ": " << qPrintable(sentence(std::get<ADIFExportError>(exported)));
                }
            }

            // The forms: a value typed is stored as typed, or refused by a sentence naming the field and the
            // limit it passed.
            if (!p.input)
                continue;
            LocalQSOInput typed;
            typed.startedAt = utc(2024, 3, 1, 14, 5);
            typed.callsign = QStringLiteral("K1ABC");
            typed.frequencyMHz = QStringLiteral("14.074");
            typed.*p.input = c.value;
            const auto built = LocalLogbookStore::makeContact(QUuid::createUuid(), typed, std::nullopt, true);
            if (c.taken) {
                LocalQSO expected = value(built);
                p.set(expected, c.value);
                EXPECT_EQ(exactly({value(built)}), exactly({expected})) << what;
            } else {
                ASSERT_TRUE(error(built)) << what;
                const QString refusal = message(*error(built));
                EXPECT_TRUE(refusal.contains(p.shown, Qt::CaseInsensitive))
                    << what << ": " << qPrintable(refusal);
                if (!c.limitInSentence.isEmpty()) {
                    EXPECT_TRUE(refusal.contains(c.limitInSentence)) << what << ": " << qPrintable(refusal);
                }
            }
        }
    }
}

// A value typed into a form, read from a file or restored from a backup is stored trimmed and upper-cased as
// its field promises: white space at its ends is dropped at every way in alike, a TAB, VT, FF or NEL as a
// space (one verdict for the forms, both readers and the restore, so a backup's "MFSK " is stored as an
// import stores it), and kept where the field is not trimmed, where the rule then judges it.
TEST_F(ContactFieldTable, AValueIsStoredTrimmedAndCasedAsItsFieldPromises)
{
    const QString nel(1, QChar(0x85));
    struct Typed {
        ContactField field;
        QString typed, stored; // stored empty: refused, at every way in
        bool inADI = true;     // ADI carries no character past ASCII in a field it reads
    };
    const Typed typedValues[] = {
        {ContactField::callsign, " dl/ab1cd ", "DL/AB1CD"},
        {ContactField::callsign, "\tdl/ab1cd\v", "DL/AB1CD"},
        {ContactField::callsign, "\f\tK1ABC \t", "K1ABC"},
        {ContactField::callsign, nel + "K1ABC" + nel, "K1ABC", false},
        {ContactField::callsign, "K1\tABC", {}},
        {ContactField::callsign, "\tK1\vABC", {}},
        {ContactField::mode, " q65 ", "Q65"},
        {ContactField::mode, "\tq65\v", "Q65"},
        // Within the rule as it stands, yet not what any way in stores.
        {ContactField::mode, "MFSK ", "MFSK"},
        {ContactField::mode, "mfsk", "MFSK"},
        {ContactField::submode, "q65", "Q65"},
        {ContactField::submode, " q65 ", "Q65"},
        {ContactField::submode, "\vq65\t", "Q65"},
        {ContactField::sentReport, " s9 ", "S9"},
        {ContactField::sentReport, "\ts9\v", "S9"},
        {ContactField::sentReport, nel + "-10\t", "-10", false},
        {ContactField::sentReport, "5\t9", {}},
        {ContactField::receivedReport, " s9 ", "S9"},
        {ContactField::receivedReport, "\v+05\t", "+05"},
        {ContactField::receivedReport, "\t" + nel + "+05", "+05", false},
        {ContactField::radioModel, " g90 ", "g90"},
        {ContactField::radioModel, "g90\r\n", "g90"},
        // A free text's control characters are judged as typed: a stored radio note is never changed unseen.
        {ContactField::radioModel, "\tg90 \v", {}},
        {ContactField::radioModel, nel + "g90", {}, false},
        {ContactField::radioModel, "\tg\t90 ", {}},
        {ContactField::notes, " g90 ", " g90 "},
        {ContactField::notes, "\tg90", {}},
    };
    for (const ContactFieldRow& row : ContactFields::rows)
        EXPECT_TRUE(std::any_of(std::begin(typedValues), std::end(typedValues),
                                [&row](const Typed& t) { return t.field == row.field; }))
            << "a row without its typed value: " << row.adiName.data();
    for (const Typed& typed : typedValues) {
        const Promise& p = *promiseOf(typed.field);
        const std::string what = p.adi.toStdString() + " \"" + typed.typed.toStdString() + '"';
        const bool taken = !typed.stored.isEmpty();
        for (const ADIFExportFormat format : {ADIFExportFormat::adi, ADIFExportFormat::adx}) {
            const QString raw = ADIFExportFormats::rawValue(format);
            const bool adi = format == ADIFExportFormat::adi;
            if (adi && !typed.inADI)
                continue;
            if (!adi && (typed.typed.contains(u'\v') || typed.typed.contains(u'\f')))
                continue; // no XML document holds a VT or an FF

            const auto read = LogbookFileReads::readADIFPreview(
                written("in." + raw, adi ? adiFile(p, typed.typed) : adxFile(p, typed.typed)), format);
            if (!taken) {
                EXPECT_FALSE(read.preview) << what << ' ' << raw.toStdString();
                EXPECT_TRUE(read.failure.contains("control character in "))
                    << what << ": " << qPrintable(read.failure);
                continue;
            }
            ASSERT_TRUE(read.preview) << what << ' ' << raw.toStdString() << ": " << qPrintable(read.failure);
            LocalQSO expected = readBase(p, typed.stored);
            expected.id = read.preview->contacts.value(0).id;
            EXPECT_EQ(exactly(read.preview->contacts), exactly({expected}))
                << what << ' ' << raw.toStdString();
        }

        // The restore of a backup holding it, as another program or an earlier build wrote one.
        LocalQSO inBackup = readBase(p, typed.typed);
        inBackup.id = QUuid::createUuid();
        const auto restored =
            LogbookFileReads::readBackupPreview(written("backup.json", LogbookJSON::encodeFile({inBackup})));
        ASSERT_TRUE(restored) << what;
        if (taken) {
            LocalQSO expected = readBase(p, typed.stored);
            expected.id = inBackup.id;
            ASSERT_TRUE(std::holds_alternative<QList<LocalQSO>>(*restored))
                << what << ": " << qPrintable(std::get<QString>(*restored));
            EXPECT_EQ(exactly(std::get<QList<LocalQSO>>(*restored)), exactly({expected}))
                << what << " restored";
        } else {
            EXPECT_EQ(std::get<QString>(*restored), "The JSON backup " + isolatedText(u"backup.json") +
                                                        " is invalid: contact 1, in its " + p.shown +
                                                        ". No contacts were imported.")
                << what;
        }

        if (!p.input)
            continue;
        LocalQSOInput input;
        input.startedAt = utc(2024, 3, 1, 14, 5);
        input.callsign = QStringLiteral("K1ABC");
        input.frequencyMHz = QStringLiteral("14.074");
        input.*p.input = typed.typed;
        const auto built = LocalLogbookStore::makeContact(QUuid::createUuid(), input, std::nullopt, true);
        if (!taken) {
            EXPECT_TRUE(error(built)) << what;
            continue;
        }
        ASSERT_FALSE(error(built)) << what << ": " << qPrintable(message(*error(built)));
        LocalQSO expected = value(built);
        p.set(expected, typed.stored);
        EXPECT_EQ(exactly({value(built)}), exactly({expected})) << what;
    }
}

// Of two fields the rule refuses, the one a record writes first is named.
TEST_F(ContactFieldTable, TheFirstFieldInRecordOrderIsNamed)
{
    for (size_t first = 0; first < std::size(promises); ++first)
        for (size_t later = first + 1; later < std::size(promises); ++later) {
            const Promise& a = promises[first];
            const Promise& b = promises[later];
            LocalQSO held = contact();
            // The submode's value sets the imported mode too: set it first, so a refused mode stays.
            for (const Promise* p : {&b, &a})
                p->set(held, sample(*p, p->maximum + 1));
            const auto problem = ContactFieldRules::firstProblem(held);
            EXPECT_EQ(problem.value_or(ContactFieldRules::Problem{}).field, a.field)
                << a.adi.toStdString() << " before " << b.adi.toStdString();
        }
}

// A row shows its contact again only when one of its values changed: every field weighs, exactly.
TEST_F(ContactFieldTable, SameValuesWeighsEveryFieldExactly)
{
    LocalQSO shown = contact();
    shown.mode = QSOMode::other;
    shown.originalADIFMode = QStringLiteral("MFSK");
    shown.originalADIFSubmode = QStringLiteral("USB");
    EXPECT_TRUE(ContactFields::sameValues(shown, LocalQSO(shown)));
    std::vector<std::pair<std::string, LocalQSO>> changed;
    for (const Promise& p : promises) {
        LocalQSO other = shown;
        p.set(other, sample(p, 3));
        changed.emplace_back(p.adi.toStdString(), other);
    }
    LocalQSO other = shown;
    other.id = QUuid::createUuid();
    changed.emplace_back("id", other);
    other = shown;
    other.startedAt = shown.startedAt.addMSecs(1);
    changed.emplace_back("start", other);
    other = shown;
    other.frequencyHz += 1;
    changed.emplace_back("frequency", other);
    other = shown;
    other.mode = QSOMode::ft4;
    changed.emplace_back("mode", other);
    // Canonically equivalent but not the same code units: the contacts' own equality takes them as one.
    other = shown;
    other.notes = QString::fromUtf8("e\u0301");
    LocalQSO composed = shown;
    composed.notes = QString::fromUtf8("\u00e9");
    EXPECT_TRUE(other == composed);
    EXPECT_FALSE(ContactFields::sameValues(other, composed));
    // An imported submode absent is not one present.
    other = shown;
    other.originalADIFSubmode.reset();
    changed.emplace_back("no submode", other);
    for (const auto& [what, contact] : changed) {
        EXPECT_FALSE(ContactFields::sameValues(shown, contact)) << what;
        EXPECT_FALSE(ContactFields::sameValues(contact, shown)) << what;
    }
}

} // namespace
} // namespace velmo::contact_fields_test
