#pragma once

#include "logbook/contact/local_qso.h"

#include <QString>

namespace velmo::LogbookDisplay
{
// "FT8", or the imported ADIF mode and submode ("MFSK/Q65") of a contact of mode Other: what the contact
// rows, the edit form and the previews show.
QString mode(const LocalQSO& contact);
} // namespace velmo::LogbookDisplay
