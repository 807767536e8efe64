#include "logbook/logbook_display.h"

#include "logbook/file/local_logbook_store.h"

namespace velmo
{

QString LogbookDisplay::mode(const LocalQSO& contact)
{
    if (contact.mode == QSOMode::other && contact.originalADIFMode) {
        QString text = *contact.originalADIFMode;
        if (contact.originalADIFSubmode)
            text += u'/' + *contact.originalADIFSubmode;
        return text;
    }
    return QSOModes::rawValue(contact.mode);
}

QString LogbookDisplay::lookupSentence(const QString& call)
{
    return QStringLiteral("Searching existing contacts for ") + call +
           QStringLiteral(" from a decoded message. Reception does not establish a QSO or add a contact.");
}

QString LogbookDisplay::spokenContact(const LocalQSO& contact)
{
    return contact.callsign + QStringLiteral(" at ") + LocalLogbookStore::utcText(contact.startedAt);
}

QString LogbookDisplay::spokenRow(const LocalQSO& contact)
{
    return QStringLiteral("Contact ") + spokenContact(contact);
}

QString LogbookDisplay::spokenEdit(const LocalQSO& contact)
{
    return QStringLiteral("Edit contact ") + spokenContact(contact);
}

QString LogbookDisplay::spokenRemove(const LocalQSO& contact)
{
    return QStringLiteral("Remove contact ") + spokenContact(contact);
}

} // namespace velmo
