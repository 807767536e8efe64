#pragma once

// Typing into the Logbook page's edit form field by field, by name: for the tests and for the helper process
// that edits the logbook as another copy of the program would.
#include "logbook/logbook_page_state.h"
#include "logbook/logbook_window_controller.h"
#include "radio/frequency_text.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace velmo::logbook_test
{

// A field as the form names it: time (ISO 8601 UTC), call, mhz, mode (raw value), sent, received, radio,
// notes; and keepImported (on or off), the switch of an imported mode.
struct FormChange {
    QString field;
    QString value;
};

inline const QStringList contactFields = {
    QStringLiteral("time"), QStringLiteral("call"),     QStringLiteral("mhz"),   QStringLiteral("mode"),
    QStringLiteral("sent"), QStringLiteral("received"), QStringLiteral("radio"), QStringLiteral("notes")};

// False for a name or a mode the form does not know.
inline bool typeInto(LogbookPageState& state, const FormChange& change)
{
    ContactForm& form = state.editQSO;
    const QString& v = change.value;
    if (change.field == u"time")
        form.startedAt = QDateTime::fromString(v, Qt::ISODate);
    else if (change.field == u"call")
        form.callsign = v;
    else if (change.field == u"mhz")
        form.frequencyMHz = v;
    else if (change.field == u"mode" && QSOModes::fromRawValue(v))
        form.mode = *QSOModes::fromRawValue(v);
    else if (change.field == u"sent")
        form.sentReport = v;
    else if (change.field == u"received")
        form.receivedReport = v;
    else if (change.field == u"radio")
        form.radioModel = v;
    else if (change.field == u"notes")
        form.notes = v;
    else if (change.field == u"keepImported")
        state.editPreserveImportedMode = v == u"on";
    else
        return false;
    return true;
}

// A stored field as the page shows it; the mode with its imported ADIF mode.
inline QString shown(const LocalQSO& contact, const QString& field)
{
    if (field == u"time")
        return contact.startedAt.toUTC().toString(Qt::ISODate);
    if (field == u"call")
        return contact.callsign;
    if (field == u"mhz")
        return FrequencyText::mhz(contact.frequencyHz);
    if (field == u"mode")
        return LogbookWindowController::displayedQSOMode(contact);
    if (field == u"sent")
        return contact.sentReport;
    if (field == u"received")
        return contact.receivedReport;
    if (field == u"radio")
        return contact.radioModel;
    if (field == u"notes")
        return contact.notes;
    return QStringLiteral("?") + field;
}

} // namespace velmo::logbook_test
