// The field rules both ADIF readers share: one record's fields to one contact.
#include "logbook/adif/adif_contact_fields.h"
#include "logbook/adif/adif_export.h"
#include "logbook/adif/adif_import.h"
#include "logbook/contact/contact_field_rules.h"
#include "logbook/contact/contact_fields.h"
#include "radio/frequency_text.h"
#include "support/graphemes.h"

#include <algorithm>

namespace velmo
{

namespace
{
// Given for a missing QSO_DATE, TIME_ON, CALL or FREQ, and also for a date not 8 characters long
// or a time neither 4 nor 6.
const QString missingFields = QStringLiteral("requires QSO_DATE, TIME_ON, CALL and FREQ");
const QString invalidTime = QStringLiteral("invalid UTC date or time");

// Among ASCII characters only a CR LF pair makes one user-perceived character of two.
qsizetype characterCount(const QString& text)
{
    // Pure ASCII without a CR has one code unit per character, so the grapheme count is needed
    // only otherwise.
    const bool plain =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80 && c != u'\r'; });
    return plain ? text.size() : graphemeCount(text);
}

// Reads decimal digits and gives nullopt on any other character; an empty view gives 0.
std::optional<int> number(QStringView digits)
{
    int value = 0;
    for (const QChar c : digits) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

std::optional<QString> firstValue(const ADIFRecordFields& fields, const QString& name)
{
    const auto found = fields.constFind(name);
    // An absent name and a name with an empty list both give nullopt.
    if (found == fields.cend() || found->isEmpty())
        return std::nullopt;
    return found->first();
}

std::variant<LocalQSO, ADIImportError> ADILogbookImporter::makeContact(const ADIFRecordFields& fields,
                                                                       qint64 number,
                                                                       IgnoredFieldNames* unused,
                                                                       const QString& notesName)
{
    auto fail = [number](const QString& detail) { return ADIImportError::invalidRecord(number, detail); };
    // Any field other than this program's own is refused when it has more than one value; the
    // record's own fields are sorted out later by ADIFContactFields::read.
    for (auto field = fields.cbegin(); field != fields.cend(); ++field)
        if (field->size() > 1 && !ADIFContactFields::isOwnField(field.key()))
            return fail(QStringLiteral("repeated %1 field").arg(field.key()));

    const auto date = firstValue(fields, ContactFields::startDateName);
    auto time = firstValue(fields, ContactFields::startTimeName);
    const auto call = firstValue(fields, ContactFields::row(ContactField::callsign).adiName);
    const auto frequency = firstValue(fields, ContactFields::frequencyName);
    // The lengths are counted in user-perceived characters, so a date padded with combining marks
    // can pass here; the code-unit check on the stamp below still refuses it.
    if (!date || !time || !call || !frequency || characterCount(*date) != 8 ||
        (characterCount(*time) != 4 && characterCount(*time) != 6))
        return fail(missingFields);
    // A four-digit time is given zero seconds: "1234" becomes "123400", so the stamp is always 14
    // units when it is valid.
    if (time->size() == 4)
        time->append(QStringLiteral("00"));
    const QString stamp = *date + *time;
    // Refuses any non-digit, including a non-ASCII character the character count let through.
    if (stamp.size() != 14 ||
        !std::all_of(stamp.begin(), stamp.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return fail(invalidTime);
    // Each slice was just checked to be all digits, so every dereference has a value; for example
    // "20240229" with "235960" gives a valid day but an invalid time.
    const QDate day(*velmo::number(QStringView(stamp).mid(0, 4)),
                    *velmo::number(QStringView(stamp).mid(4, 2)),
                    *velmo::number(QStringView(stamp).mid(6, 2)));
    const QTime clock(*velmo::number(QStringView(stamp).mid(8, 2)),
                      *velmo::number(QStringView(stamp).mid(10, 2)),
                      *velmo::number(QStringView(stamp).mid(12, 2)));
    // Month 13, 30 February, hour 24 or second 60 make no valid day or time.
    if (!day.isValid() || !clock.isValid() || day.year() < 1930 || day.year() > 9999)
        return fail(invalidTime);
    // A FREQ that FrequencyText::hertz cannot turn into hertz refuses the whole record.
    const auto hertz = FrequencyText::hertz(*frequency);
    if (!hertz)
        return fail(QStringLiteral("FREQ cannot be stored exactly in hertz"));
    const ADIFContactFields::Reading own = ADIFContactFields::read(fields);
    const auto& mode = own.mode;
    if (!mode)
        return fail(QStringLiteral("MODE is missing or cannot be mapped"));

    LocalQSO contact;
    // Each call makes a fresh id, so reading the same record twice gives two distinct contacts.
    contact.id = QUuid::createUuid();
    contact.startedAt = QDateTime(day, clock, Qt::UTC);
    contact.callsign = ContactFields::normalised(ContactFields::row(ContactField::callsign), *call);
    contact.frequencyHz = *hertz;
    contact.mode = mode->mode;
    contact.originalADIFMode = mode->originalMode;
    contact.originalADIFSubmode = mode->originalSubmode;
    // The texts ADIF's own fields give as they are; the radio note as the record's fields together give it.
    for (const ContactField field :
         {ContactField::sentReport, ContactField::receivedReport, ContactField::notes}) {
        const ContactFieldRow& row = ContactFields::row(field);
        row.set(contact, ContactFields::normalised(row, firstValue(fields, row.adiName).value_or(QString())));
    }
    contact.radioModel = own.radioModel;
    // The rules run only after every field is set; a problem in the notes is named as the file
    // named it, which is NOTES_INTL for ADX.
    if (const auto problem = ContactFieldRules::firstProblem(contact)) {
        const QString name =
            problem->field == ContactField::notes ? notesName : ContactFields::row(problem->field).adiName;
        if (problem->fault == ContactFieldRules::Fault::controlCharacter)
            return fail(QStringLiteral("control character in ") + name);
        if (problem->fault == ContactFieldRules::Fault::unwritable)
            return fail(QStringLiteral("a character no ADIF file can carry in ") + name);
        return fail(QStringLiteral("a field exceeds this logbook's validated limits in ") + name);
    }
    // Unused own fields are recorded only for a record that was accepted, so a refused record adds
    // no names.
    if (unused)
        for (const QString& name : own.unusedOwnFields)
            unused->insert(name);
    return contact;
}

void IgnoredFieldNames::insert(const QString& name)
{
    // Names are told apart by a hash with a fixed seed; a repeated name returns here and is
    // counted once.
    if (!seen_.insert(qHash(name, size_t(0x5eed))).second)
        return;
    // Only the `listed` smallest names are kept: when full, a smaller name pushes out the largest,
    // so 20 kept ending in "ZZ" followed by "AA" drops "ZZ".
    if (qsizetype(kept_.size()) < listed) {
        kept_.insert(name);
    } else if (name < *kept_.rbegin()) {
        kept_.erase(std::prev(kept_.end()));
        kept_.insert(name);
    }
}

void IgnoredFieldNames::clear()
{
    seen_.clear();
    kept_.clear();
}

void IgnoredFieldNames::describe(ADIFImportPreview& preview) const
{
    preview.ignoredFieldNames = QStringList(kept_.begin(), kept_.end());
    // Every distinct name not listed is counted as one more.
    preview.moreIgnoredFieldCount = qint64(seen_.size()) - qint64(kept_.size());
}

} // namespace velmo
