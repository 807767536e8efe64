#include "logbook/adif/adif_export.h"

#include "logbook/adif/adif_contact_fields.h"
#include "logbook/contact/contact_field_rules.h"
#include "logbook/contact/contact_fields.h"
#include "logbook/contact/contact_text_rules.h"
#include "logbook/file/local_logbook_store.h"
#include "radio/frequency_text.h"
#include "support/isolated_text.h"

#include <algorithm>

namespace velmo
{

namespace
{
using Field = ADIFField;

// ADI values are 7-bit text; the line breaks are the only control characters any value may carry.
bool hasNonASCII(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x7f; });
}

bool validXML(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u)) {
            // A scalar above U+FFFF: allowed when it is a whole pair.
            if (i + 1 >= text.size() || !QChar::isLowSurrogate(text[i + 1].unicode()))
                return false;
            ++i;
            continue;
        }
        const bool allowed =
            u == 0x09 || u == 0x0a || u == 0x0d || (u >= 0x20 && u <= 0xd7ff) || (u >= 0xe000 && u <= 0xfffd);
        if (!allowed)
            return false;
    }
    return true;
}

QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, u'0');
}

// QSO_DATE then TIME_ON, whole seconds in UTC.
std::pair<QString, QString> dateAndTime(const QDateTime& startedAt)
{
    const QDateTime utc = startedAt.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    return {QString::number(date.year()).rightJustified(4, u'0') + twoDigits(date.month()) +
                twoDigits(date.day()),
            twoDigits(time.hour()) + twoDigits(time.minute()) + twoDigits(time.second())};
}

// Every field of one record in file order, this program's own last; the notes under NOTES, as stored.
QList<Field> recordFields(const LocalQSO& contact)
{
    const auto [date, time] = dateAndTime(contact.startedAt);
    QList<Field> fields{{ContactFields::startDateName, date},
                        {ContactFields::startTimeName, time},
                        {ContactFields::row(ContactField::callsign).adiName, contact.callsign},
                        {ContactFields::frequencyName, FrequencyText::mhz(contact.frequencyHz)}};
    fields.append(ADIFContactFields::modeFields(contact));
    for (const ContactField field : {ContactField::sentReport, ContactField::receivedReport,
                                     ContactField::radioModel, ContactField::notes}) {
        const ContactFieldRow& row = ContactFields::row(field);
        if (const QString& value = *row.value(contact); !value.isEmpty())
            fields.append({row.adiName, value});
    }
    fields.append(ADIFContactFields::storedFields(contact));
    return fields;
}

// Every line break inside an ADI note becomes CR LF.
QString adiLineBreaks(const QString& text)
{
    return ContactTextRules::withLineBreaks(text, u"\r\n");
}

const ADIFApplicationField* applicationField(const QString& adiName)
{
    for (const ADIFApplicationField& field : ADIFNames::applicationFields)
        if (field.adiName == adiName)
            return &field;
    return nullptr;
}

QString xmlEscaped(QString text)
{
    text.replace(u'&', QStringLiteral("&amp;"));
    text.replace(u'<', QStringLiteral("&lt;"));
    text.replace(u'>', QStringLiteral("&gt;"));
    text.replace(u'"', QStringLiteral("&quot;"));
    text.replace(u'\'', QStringLiteral("&apos;"));
    text.replace(u'\r', QStringLiteral("&#xD;"));
    return text;
}

QByteArray adiDocument(const QList<QList<Field>>& records)
{
    QByteArray out = "Velmo Varovoz logbook export\r\n<ADIF_VER:5>3.1.6<PROGRAMID:12>ReruvIveveda<EOH>\r\n";
    for (const auto& record : records) {
        for (const auto& [name, value] : record) {
            const bool notes = name == ContactFields::row(ContactField::notes).adiName;
            const QByteArray bytes = (notes ? adiLineBreaks(value) : value).toUtf8();
            out += '<' + name.toLatin1() + ':' + QByteArray::number(bytes.size()) + '>' + bytes;
        }
        out += "<EOR>\r\n";
    }
    return out;
}

QByteArray adxDocument(const QList<QList<Field>>& records)
{
    QByteArray out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<ADX><HEADER><ADIF_VER>3.1.6</ADIF_VER><PROGRAMID>ReruvIveveda</PROGRAMID></HEADER><RECORDS>\n";
    for (const auto& record : records) {
        out += "<RECORD>";
        for (const auto& [name, value] : record) {
            const QByteArray escaped = xmlEscaped(value).toUtf8();
            if (const ADIFApplicationField* own = applicationField(name)) {
                out += "<APP PROGRAMID=\"" + ADIFNames::programID.toLatin1() + "\" FIELDNAME=\"" +
                       own->adxFieldName.toLatin1() + "\" TYPE=\"S\">" + escaped + "</APP>";
            } else {
                const ContactFieldRow* row = ContactFields::byADIName(name);
                const QByteArray element =
                    row ? QByteArray(row->adxName.data(), row->adxName.size()) : name.toLatin1();
                out += '<' + element + '>' + escaped + "</" + element + '>';
            }
        }
        out += "</RECORD>\n";
    }
    out += "</RECORDS></ADX>\n";
    return out;
}

// The field of a record as the edit form names it, for a refusal that asks for it to be edited. Only a text
// of the contact is ever refused; the others (date, time, frequency) fall to the mode, as its fields do.
QString editedFieldName(const QString& name)
{
    if (const ContactFieldRow* row = ContactFields::byADIName(name))
        return row->editedName;
    if (const ADIFApplicationField* own = applicationField(name))
        return ContactFieldRules::editedName(own->field);
    return ContactFieldRules::editedName(ContactField::mode);
}

// "notes", "notes and radio note", "mode, notes and radio note".
QString fieldList(const QStringList& fields)
{
    if (fields.size() < 2)
        return fields.value(0);
    return fields.first(fields.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           fields.last();
}

std::optional<ADIFExportError> textProblem(const QList<LocalQSO>& contacts,
                                           const QList<QList<Field>>& records, ADIFExportFormat format)
{
    using Kind = ADIFExportError::Kind;
    // Every value written is checked, not only the notes: a non-ASCII radio note is as unreadable in ADI
    // as a non-ASCII note, and XML cannot carry a control character in any element.
    // The first contact at fault, with every field of it at fault named once (two ADIF fields may carry one
    // field of the form: MY_RIG and the stored radio model are both the radio note).
    auto firstRefused = [&](Kind kind, auto refuses) -> std::optional<ADIFExportError> {
        for (qsizetype i = 0; i < records.size(); ++i) {
            QStringList fields;
            for (const auto& [name, value] : records[i])
                if (refuses(value) && !fields.contains(editedFieldName(name)))
                    fields.append(editedFieldName(name));
            if (fields.isEmpty())
                continue;
            ADIFExportError error(kind);
            error.callsign = contacts[i].callsign;
            error.startedAt = contacts[i].startedAt;
            error.field = fieldList(fields);
            return error;
        }
        return std::nullopt;
    };
    // A control character first: no other export would carry it either, so it must be edited.
    if (format == ADIFExportFormat::adi) {
        const auto control = [](const QString& value) {
            return ContactTextRules::hasControlCharacter(value);
        };
        if (auto error = firstRefused(Kind::invalidADIText, control))
            return error;
        return firstRefused(Kind::requiresUnicode, hasNonASCII);
    }
    return firstRefused(Kind::invalidXMLText, [](const QString& value) {
        return ContactTextRules::hasControlCharacter(value) || !validXML(value);
    });
}
} // namespace

QString ADIFExportFormats::rawValue(ADIFExportFormat format)
{
    return format == ADIFExportFormat::adi ? QStringLiteral("ADI") : QStringLiteral("ADX");
}

QString ADIFExportFormats::filenameExtension(ADIFExportFormat format)
{
    return rawValue(format).toLower();
}

std::optional<ADIFExportFormat> ADIFExportFormats::fromRawValue(QStringView text)
{
    if (text == u"ADI")
        return ADIFExportFormat::adi;
    if (text == u"ADX")
        return ADIFExportFormat::adx;
    return std::nullopt;
}

QString message(const ADIFExportError& error)
{
    using Kind = ADIFExportError::Kind;
    // "K1ABC at 2024-03-01 14:05 UTC, in its radio note": as the contact's row shows it.
    const QString where = isolatedText(error.callsign) + QStringLiteral(" at ") +
                          LocalLogbookStore::utcText(error.startedAt) + QStringLiteral(", in its ") +
                          error.field;
    switch (error.kind) {
    case Kind::noContacts:
        return QStringLiteral("There are no contacts to export.");
    case Kind::invalidDate:
        return QString::fromUtf8(
            "A contact date is outside ADIF's four-digit UTC date range (1930\u20139999). No "
            "file was exported.");
    case Kind::requiresUnicode:
        // "Non-ASCII notes" stands for either note; the place names every field at fault, once.
        return QStringLiteral("A contact has non-ASCII notes: %1. Use Unicode ADX export to preserve them.")
            .arg(where);
    case Kind::invalidADIText:
        return QStringLiteral("A contact has a control character ADI cannot represent: %1. Edit the %2. No "
                              "file was exported.")
            .arg(where, error.field);
    case Kind::invalidXMLText:
        return QStringLiteral(
                   "A contact contains a control character that ADX cannot carry: %1. Edit the %2. "
                   "No file was exported.")
            .arg(where, error.field);
    case Kind::tooLarge:
        return QStringLiteral("The export exceeds %1 MB. No file was written.")
            .arg(ADIFLogbookExporter::maximumBytes / 1'000'000);
    case Kind::unwritable:
        return QStringLiteral(
                   "A contact holds a character that no ADIF file can carry (U+FFFE, U+FFFF or half of a "
                   "surrogate pair): %1. Edit the %2. No file was exported.")
            .arg(where, error.field);
    case Kind::beyondLimits:
        return QStringLiteral(
                   "A contact has a field past this logbook's validated limits: %1. Edit the %2. No "
                   "file was exported.")
            .arg(where, error.field);
    }
    return {};
}

std::variant<QByteArray, ADIFExportError> ADIFLogbookExporter::exportContacts(const QList<LocalQSO>& contacts,
                                                                              ADIFExportFormat format)
{
    using Kind = ADIFExportError::Kind;
    if (contacts.isEmpty())
        return ADIFExportError{Kind::noContacts};
    for (const LocalQSO& contact : contacts) {
        const int year = contact.startedAt.toUTC().date().year();
        if (!contact.startedAt.isValid() || year < 1930 || year > 9999)
            return ADIFExportError{Kind::invalidDate};
    }
    // A value past the size rules or one no file can carry first: no reader would take it in again,
    // whichever the format.
    for (const LocalQSO& contact : contacts)
        if (const auto problem = ContactFieldRules::firstProblem(contact);
            problem && (problem->fault == ContactFieldRules::Fault::bounds ||
                        problem->fault == ContactFieldRules::Fault::characters ||
                        problem->fault == ContactFieldRules::Fault::unwritable)) {
            ADIFExportError error(problem->fault == ContactFieldRules::Fault::unwritable
                                      ? Kind::unwritable
                                      : Kind::beyondLimits);
            error.callsign = contact.callsign;
            error.startedAt = contact.startedAt;
            error.field = ContactFieldRules::editedName(problem->field);
            return error;
        }
    QList<QList<Field>> records;
    records.reserve(contacts.size());
    for (const LocalQSO& contact : contacts)
        records.append(recordFields(contact));
    if (auto problem = textProblem(contacts, records, format))
        return *problem;
    QByteArray document = format == ADIFExportFormat::adi ? adiDocument(records) : adxDocument(records);
    if (document.size() > maximumBytes)
        return ADIFExportError{Kind::tooLarge};
    return document;
}

} // namespace velmo
