#pragma once

#include "logbook/contact/local_qso.h"

#include <QLatin1String>
#include <QString>
#include <iterator>

namespace velmo
{

// The fields of a contact that hold text, in the order a record writes them.
enum class ContactField { callsign, mode, submode, sentReport, receivedReport, radioModel, notes };

// The characters a text field may hold.
enum class ContactFieldCheck {
    callsign,  // "A" to "Z", "0" to "9" and "/"
    report,    // "A" to "Z", "0" to "9", "+" and "-"
    printable, // U+0020 to U+007E: an imported ADIF mode or submode
    freeText,  // any but a control character other than a line break, or one no ADIF file can carry; the
               // length in user-perceived characters, within the size bounds of support/text_bounds.h
};

// Everything the program knows of one text field, in one row: how ADIF, the logbook file and the forms name
// it, how long it may be, what it may hold, and how a value typed or read is made the stored one.
struct ContactFieldRow {
    ContactField field;
    QLatin1String adiName;    // in ADI, and in a record's field table for either encoding
    QLatin1String adxName;    // the ADX element written and read
    QLatin1String jsonKey;    // in the logbook file and its backups
    QLatin1String editedName; // as the forms' sentences name it ("Edit the radio note.")
    int minimumCharacters;
    int maximumCharacters;
    ContactFieldCheck check;
    bool mayBeAbsent; // an optional value of the contact: absent is not empty
    bool trimmed;     // white space and line breaks dropped at both ends where it comes in, a TAB, VT, FF or
                      // NEL among them; a free text's control characters are judged before, as typed
    bool upperCased;  // made upper case where it comes in
    const QString* (*value)(const LocalQSO&); // nothing when absent
    void (*set)(LocalQSO&, const QString&);
    QString LocalQSOInput::*input; // the form's field; none for a value no form types
};

namespace ContactFields
{
// clang-format off
inline constexpr ContactFieldRow rows[] = {
    {ContactField::callsign, QLatin1String("CALL"), QLatin1String("CALL"), QLatin1String("callsign"),
     QLatin1String("callsign"), 3, 20, ContactFieldCheck::callsign, false, true, true,
     [](const LocalQSO& c) -> const QString* { return &c.callsign; },
     [](LocalQSO& c, const QString& v) { c.callsign = v; }, &LocalQSOInput::callsign},
    {ContactField::mode, QLatin1String("MODE"), QLatin1String("MODE"), QLatin1String("originalADIFMode"),
     QLatin1String("mode"), 0, 40, ContactFieldCheck::printable, true, true, true,
     [](const LocalQSO& c) -> const QString* { return c.originalADIFMode ? &*c.originalADIFMode : nullptr; },
     [](LocalQSO& c, const QString& v) { c.originalADIFMode = v; }, nullptr},
    {ContactField::submode, QLatin1String("SUBMODE"), QLatin1String("SUBMODE"),
     QLatin1String("originalADIFSubmode"), QLatin1String("mode"), 0, 40, ContactFieldCheck::printable, true,
     true, true,
     [](const LocalQSO& c) -> const QString* {
         return c.originalADIFSubmode ? &*c.originalADIFSubmode : nullptr;
     },
     [](LocalQSO& c, const QString& v) { c.originalADIFSubmode = v; }, nullptr},
    {ContactField::sentReport, QLatin1String("RST_SENT"), QLatin1String("RST_SENT"), QLatin1String("sentReport"),
     QLatin1String("reports"), 0, 8, ContactFieldCheck::report, false, true, true,
     [](const LocalQSO& c) -> const QString* { return &c.sentReport; },
     [](LocalQSO& c, const QString& v) { c.sentReport = v; }, &LocalQSOInput::sentReport},
    {ContactField::receivedReport, QLatin1String("RST_RCVD"), QLatin1String("RST_RCVD"),
     QLatin1String("receivedReport"), QLatin1String("reports"), 0, 8, ContactFieldCheck::report, false, true,
     true, [](const LocalQSO& c) -> const QString* { return &c.receivedReport; },
     [](LocalQSO& c, const QString& v) { c.receivedReport = v; }, &LocalQSOInput::receivedReport},
    {ContactField::radioModel, QLatin1String("MY_RIG"), QLatin1String("MY_RIG"), QLatin1String("radioModel"),
     QLatin1String("radio note"), 0, 40, ContactFieldCheck::freeText, false, true, false,
     [](const LocalQSO& c) -> const QString* { return &c.radioModel; },
     [](LocalQSO& c, const QString& v) { c.radioModel = v; }, &LocalQSOInput::radioModel},
    {ContactField::notes, QLatin1String("NOTES"), QLatin1String("NOTES_INTL"), QLatin1String("notes"),
     QLatin1String("notes"), 0, 1'000, ContactFieldCheck::freeText, false, false, false,
     [](const LocalQSO& c) -> const QString* { return &c.notes; },
     [](LocalQSO& c, const QString& v) { c.notes = v; }, &LocalQSOInput::notes},
};
// clang-format on

constexpr const ContactFieldRow& row(ContactField field)
{
    for (const ContactFieldRow& r : rows)
        if (r.field == field)
            return r;
    return std::end(rows)[-1];
}
static_assert(std::size(rows) == 7 && row(ContactField::notes).field == ContactField::notes);

// The record fields that hold no text of the contact: its start (date and time) and its frequency.
inline constexpr QLatin1String startDateName("QSO_DATE");
inline constexpr QLatin1String startTimeName("TIME_ON");
inline constexpr QLatin1String frequencyName("FREQ");

// The row of a record field by its name in ADI (and in a record's field table); none for another name.
const ContactFieldRow* byADIName(QStringView name);
// Trimmed and upper-cased as the row says: the value as the contact would hold it.
QString normalised(const ContactFieldRow& row, const QString& value);
// Every text of the contact so: the contact as every way in would take it. A value this program stores comes
// back unchanged.
LocalQSO normalised(const LocalQSO& contact);
// Whether the value is one the field may hold: its characters and its length. A free text is judged here by
// its characters alone (see ContactFieldRules for its bounds and characters).
bool withinRule(const ContactFieldRow& row, const QString& value);
// Every field the same, code unit for code unit and to the millisecond (the contacts' own equality composes
// texts first, which costs a long note dearly).
bool sameValues(const LocalQSO& a, const LocalQSO& b);
} // namespace ContactFields

} // namespace velmo
