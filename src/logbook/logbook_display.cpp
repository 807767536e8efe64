#include "logbook/logbook_display.h"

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

} // namespace velmo
