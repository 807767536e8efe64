#pragma once

#include "logbook/local_qso.h"

#include <QDateTime>
#include <QString>

namespace velmo
{

// One contact as typed: the add form and the edit form are both one of these.
struct ContactForm {
    QDateTime startedAt;
    QString callsign;
    QString frequencyMHz;
    QSOMode mode = QSOMode::ssb;
    QString sentReport;
    QString receivedReport;
    QString radioModel; // the edit form's; a new contact takes the station's selected model
    QString notes;

    LocalQSOInput input() const
    {
        return {startedAt, callsign, frequencyMHz, mode, sentReport, receivedReport, radioModel, notes};
    }
    // After a save or a cleared draft: the next contact keeps the frequency and the mode.
    void clearEntry()
    {
        callsign.clear();
        sentReport.clear();
        receivedReport.clear();
        notes.clear();
    }
};

} // namespace velmo
