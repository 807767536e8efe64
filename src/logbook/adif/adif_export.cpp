#include "logbook/adif/adif_export.h"

#include "logbook/adif/adif_contact_fields.h"
#include "logbook/contact/contact_text_rules.h"
#include "radio/frequency_text.h"

#include <algorithm>

namespace velmo
{

namespace
{
using Field = ADIFField;

// ADI values are 7-bit text; the line breaks ADI notes carry are the only control characters allowed.
bool hasNonASCII(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x7f; });
}

bool validADI(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u == u'\n' || u == u'\r' || (u >= 0x20 && u <= 0x7e);
    });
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
    QList<Field> fields{{QStringLiteral("QSO_DATE"), date},
                        {QStringLiteral("TIME_ON"), time},
                        {QStringLiteral("CALL"), contact.callsign},
                        {QStringLiteral("FREQ"), FrequencyText::mhz(contact.frequencyHz)}};
    fields.append(ADIFContactFields::modeFields(contact));
    if (!contact.sentReport.isEmpty())
        fields.append({QStringLiteral("RST_SENT"), contact.sentReport});
    if (!contact.receivedReport.isEmpty())
        fields.append({QStringLiteral("RST_RCVD"), contact.receivedReport});
    if (!contact.radioModel.isEmpty())
        fields.append({QStringLiteral("MY_RIG"), contact.radioModel});
    if (!contact.notes.isEmpty())
        fields.append({QStringLiteral("NOTES"), contact.notes});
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
            const QByteArray bytes = (name == u"NOTES" ? adiLineBreaks(value) : value).toUtf8();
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
                const QByteArray element = name == u"NOTES" ? QByteArray("NOTES_INTL") : name.toLatin1();
                out += '<' + element + '>' + escaped + "</" + element + '>';
            }
        }
        out += "</RECORD>\n";
    }
    out += "</RECORDS></ADX>\n";
    return out;
}

std::optional<ADIFExportError> textProblem(const QList<QList<Field>>& records, ADIFExportFormat format)
{
    // Every value written is checked, not only the notes: a non-ASCII radio note is as unreadable in ADI
    // as a non-ASCII note, and XML cannot carry a control character in any element.
    auto anyValue = [&](auto test) {
        return std::any_of(records.begin(), records.end(), [&](const QList<Field>& record) {
            return std::any_of(record.begin(), record.end(),
                               [&](const Field& field) { return test(field.second); });
        });
    };
    if (format == ADIFExportFormat::adi) {
        if (anyValue(hasNonASCII))
            return ADIFExportError::requiresUnicode;
        if (anyValue([](const QString& value) { return !validADI(value); }))
            return ADIFExportError::invalidADIText;
    } else if (anyValue([](const QString& value) { return !validXML(value); })) {
        return ADIFExportError::invalidXMLText;
    }
    return std::nullopt;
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

QString message(ADIFExportError error)
{
    switch (error) {
    case ADIFExportError::noContacts:
        return QStringLiteral("There are no contacts to export.");
    case ADIFExportError::invalidDate:
        return QString::fromUtf8(
            "A contact date is outside ADIF's four-digit UTC date range (1930\u20139999). No "
            "file was exported.");
    case ADIFExportError::requiresUnicode:
        return QStringLiteral("A contact has non-ASCII notes. Use Unicode ADX export to preserve them.");
    case ADIFExportError::invalidADIText:
        return QStringLiteral(
            "A contact has a control character ADI cannot represent. Use Unicode ADX export or "
            "edit the note.");
    case ADIFExportError::invalidXMLText:
        return QStringLiteral("A contact contains a control character that XML cannot represent. No file was "
                              "exported.");
    case ADIFExportError::tooLarge:
        return QStringLiteral("The export exceeds %1 MB. No file was written.")
            .arg(ADIFLogbookExporter::maximumBytes / 1'000'000);
    }
    return {};
}

std::variant<QByteArray, ADIFExportError> ADIFLogbookExporter::exportContacts(const QList<LocalQSO>& contacts,
                                                                              ADIFExportFormat format)
{
    if (contacts.isEmpty())
        return ADIFExportError::noContacts;
    for (const LocalQSO& contact : contacts) {
        const int year = contact.startedAt.toUTC().date().year();
        if (!contact.startedAt.isValid() || year < 1930 || year > 9999)
            return ADIFExportError::invalidDate;
    }
    QList<QList<Field>> records;
    records.reserve(contacts.size());
    for (const LocalQSO& contact : contacts)
        records.append(recordFields(contact));
    if (auto problem = textProblem(records, format))
        return *problem;
    QByteArray document = format == ADIFExportFormat::adi ? adiDocument(records) : adxDocument(records);
    if (document.size() > maximumBytes)
        return ADIFExportError::tooLarge;
    return document;
}

} // namespace velmo
