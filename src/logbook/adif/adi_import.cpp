#include "logbook/adif/adif_contact_fields.h"
#include "logbook/adif/adif_export.h"
#include "logbook/adif/adif_field_value.h"
#include "logbook/adif/adif_import.h"
#include "logbook/contact/contact_fields.h"
#include "logbook/contact/contact_text_rules.h"
#include "logbook/file/local_logbook_store.h"

#include <QSet>

#include <algorithm>

namespace velmo
{

namespace
{
using Kind = ADIImportError::Kind;

constexpr qsizetype maximumTagBytes = 256;

const QSet<QString>& recognizedFields()
{
    static const QSet<QString> names = [] {
        QSet<QString> set{ContactFields::startDateName, ContactFields::startTimeName,
                          ContactFields::frequencyName};
        for (const ContactFieldRow& row : ContactFields::rows)
            set.insert(row.adiName);
        for (const ADIFApplicationField& field : ADIFNames::applicationFields)
            set.insert(field.adiName);
        return set;
    }();
    return names;
}

bool nameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::optional<qint64> length(const QByteArray& digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        if (value > (std::numeric_limits<qint64>::max() - (c - '0')) / 10)
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

class ADIReader
{
  public:
    explicit ADIReader(const QByteArray& data) : data_(data)
    {
        // An exported record takes about 200 bytes.
        contacts_.reserve(std::min<qsizetype>(data.size() / 150, LocalLogbookStore::maximumContacts));
    }

    std::variant<ADIFImportPreview, ADIImportError> read()
    {
        const qsizetype end = data_.size();
        while (pos_ < end) {
            if (data_[pos_] != '<') {
                ++pos_;
                continue;
            }
            if (auto failure = readTag())
                return *failure;
        }
        if (recordOpen_)
            return ADIImportError{Kind::incompleteRecord};
        if (contacts_.isEmpty())
            return ADIImportError{Kind::noRecords};
        ADIFImportPreview preview{contacts_, {}};
        ignored_.describe(preview);
        return preview;
    }

  private:
    std::optional<ADIImportError> readTag()
    {
        const qsizetype start = pos_ + 1;
        if (start >= data_.size())
            return ADIImportError{Kind::malformed};
        const qsizetype searchEnd = std::min(data_.size(), start + maximumTagBytes + 1);
        const qsizetype close = data_.indexOf('>', start);
        if (close < 0 || close >= searchEnd || close == start)
            return ADIImportError{Kind::malformed};
        QByteArray tag = data_.mid(start, close - start);
        if (std::any_of(tag.begin(), tag.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            return ADIImportError{Kind::malformed};
        tag = tag.toUpper();
        pos_ = close + 1;
        if (tag == "EOH")
            return endOfHeader();
        if (tag == "EOR")
            return endOfRecord();
        return field(tag);
    }

    std::optional<ADIImportError> endOfHeader()
    {
        if (!contacts_.isEmpty() || headerEnded_)
            return ADIImportError{Kind::malformed};
        // Fields before the header's end are neither used nor reported.
        fields_.clear();
        ignored_.clear();
        repeatBeforeHeader_.reset();
        headerEnded_ = true;
        recordOpen_ = false;
        return std::nullopt;
    }

    std::optional<ADIImportError> endOfRecord()
    {
        if (contacts_.size() >= LocalLogbookStore::maximumContacts)
            return ADIImportError{Kind::tooManyRecords};
        if (repeatBeforeHeader_)
            return repeated(*repeatBeforeHeader_);
        auto made = ADILogbookImporter::makeContact(fields_, contacts_.size() + 1, &ignored_);
        if (auto* failure = std::get_if<ADIImportError>(&made))
            return *failure;
        contacts_.append(std::get<LocalQSO>(std::move(made)));
        fields_.clear();
        recordOpen_ = false;
        return std::nullopt;
    }

    // NAME:LENGTH or NAME:LENGTH:TYPE, then LENGTH bytes of value.
    std::optional<ADIImportError> field(const QByteArray& tag)
    {
        const QList<QByteArray> pieces = tag.split(':');
        if (pieces.size() != 2 && pieces.size() != 3)
            return ADIImportError{Kind::malformed};
        const QByteArray& name = pieces[0];
        if (name.isEmpty() || !std::all_of(name.begin(), name.end(), nameCharacter))
            return ADIImportError{Kind::malformed};
        const auto count = length(pieces[1]);
        if (!count || *count > data_.size() - pos_)
            return ADIImportError{Kind::malformed};
        if (pieces.size() == 3 && (pieces[2].size() != 1 || pieces[2][0] < 'A' || pieces[2][0] > 'Z'))
            return ADIImportError{Kind::malformed};
        const QString fieldName = QString::fromLatin1(name);
        if (recognizedFields().contains(fieldName)) {
            const QByteArrayView value(data_.constData() + pos_, *count);
            const bool nonASCII = std::any_of(value.begin(), value.end(),
                                              [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
            // This program's own fields are only ever written in ASCII without control characters: any other
            // is not one of its values, and is ignored like any bad own field, never refusing the record.
            const bool own = ADIFContactFields::isOwnField(fieldName);
            if (nonASCII && !own)
                return ADIImportError::invalidRecord(contacts_.size() + 1,
                                                     QStringLiteral("non-ASCII data in ") + fieldName);
            // What no export could give out again is not taken in; white space a trimmed field drops at its
            // ends (a TAB, VT or FF) is dropped first, as the forms drop it, but for a free text's.
            const ADIFFieldLimit limit = ADIFFieldLimits::of(fieldName);
            const QByteArrayView judged = limit.trimmed && !limit.controlsAsTyped ? value.trimmed() : value;
            if (!own && ContactTextRules::hasControlCharacter(judged))
                return ADIImportError::invalidRecord(contacts_.size() + 1,
                                                     QStringLiteral("control character in ") + fieldName);
            // A repeat is refused where it stands: a record of a million copies of one field would
            // otherwise be held whole until its end. Before the first <EOH> or <EOR> the fields may still
            // turn out to be the header's, which is not checked: there the repeat is only noted (its value
            // dropped) and refused if the first record ends without a header having ended.
            // This program's own fields, the mark for Other included, are only ignored when repeated (see
            // ADIFContactFields): two values are enough to show it.
            QStringList& values = fields_[fieldName];
            if (own) {
                if (values.size() < 2)
                    values.append(nonASCII ? ADIFContactFields::unusableValue()
                                           : fieldText(fieldName, value));
            } else if (values.isEmpty()) {
                values.append(fieldText(fieldName, value));
            } else if (headerEnded_ || !contacts_.isEmpty()) {
                return repeated(fieldName);
            } else if (!repeatBeforeHeader_) {
                repeatBeforeHeader_ = fieldName;
            }
        } else if (fieldName != u"ADIF_VER" && fieldName != u"PROGRAMID") {
            ignored_.insert(fieldName);
        }
        pos_ += *count;
        recordOpen_ = true;
        return std::nullopt;
    }

    // Notes take every line break as LF, the form the logbook keeps, where the exporter writes CR LF: the
    // logbook's own export comes back as it left, never larger in the file. The field's length counted the
    // bytes as written; a CR LF pair is one character as an LF is, so the notes' limit judges both alike.
    // Only so much of a note is made as shows it over that limit: in ASCII without CR each code unit is one
    // character, and the contact is then refused whatever the rest holds. Every other field is made as far
    // as its own limit (see ADIFFieldValue), a piece at a time.
    static QString fieldText(const QString& fieldName, QByteArrayView value)
    {
        if (const ContactFieldRow& notes = ContactFields::row(ContactField::notes);
            fieldName == notes.adiName)
            return ContactTextRules::withLineFeedsWithin(value, notes.maximumCharacters);
        constexpr qsizetype pieceBytes = 4096;
        ADIFFieldValue text(ADIFFieldLimits::of(fieldName));
        for (qsizetype at = 0; at < value.size(); at += pieceBytes)
            text.append(QString::fromLatin1(value.sliced(at, std::min(pieceBytes, value.size() - at))));
        return text.text();
    }

    ADIImportError repeated(const QString& fieldName) const
    {
        return ADIImportError::invalidRecord(contacts_.size() + 1,
                                             QStringLiteral("repeated %1 field").arg(fieldName));
    }

    const QByteArray& data_;
    qsizetype pos_ = 0;
    QList<LocalQSO> contacts_;
    ADIFRecordFields fields_;
    IgnoredFieldNames ignored_;
    bool headerEnded_ = false;
    bool recordOpen_ = false;
    std::optional<QString> repeatBeforeHeader_; // the first field repeated before any <EOH> or <EOR>
};
} // namespace

QString message(const ADIImportError& error)
{
    switch (error.kind) {
    case Kind::invalidRecord:
        return QStringLiteral("ADI record %1: %2. Nothing was imported.")
            .arg(error.recordNumber)
            .arg(error.detail);
    case Kind::tooLarge:
        return QStringLiteral("ADI file exceeds %1 MB. No contacts were imported.")
            .arg(ADILogbookImporter::maximumBytes / 1'000'000);
    case Kind::malformed:
        return QStringLiteral("ADI field framing or length is malformed. No contacts were imported.");
    case Kind::incompleteRecord:
        return QStringLiteral("ADI file ends before a record's <EOR> marker. No contacts were imported.");
    case Kind::noRecords:
        return QStringLiteral("No ADI QSO records were found. Nothing was imported.");
    case Kind::tooManyRecords:
        return QStringLiteral("ADI file has more than 10,000 records. Nothing was imported.");
    }
    return {};
}

std::variant<ADIFImportPreview, ADIImportError> ADILogbookImporter::parse(const QByteArray& data)
{
    if (data.size() > maximumBytes)
        return ADIImportError{Kind::tooLarge};
    return ADIReader(data).read();
}

} // namespace velmo
