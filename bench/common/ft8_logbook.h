// The 10,000-contact logbook the ADIF benchmarks export: FT8 contacts ten minutes apart from 2020 on, newest
// first, every field but the notes the same in each benchmark.
#pragma once

#include "logbook/contact/local_qso.h"

#include <QDateTime>
#include <QList>
#include <QUuid>

namespace velmo::bench
{

// `notesOf(i)` gives the notes of the contact made i ten-minute steps after the first.
template <typename Notes> QList<LocalQSO> ft8Logbook(Notes notesOf)
{
    QList<LocalQSO> list;
    const QDateTime start(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 9'999; i >= 0; --i) {
        LocalQSO qso;
        qso.id = QUuid::createUuid();
        qso.startedAt = start.addSecs(600LL * i);
        qso.callsign = QStringLiteral("K%1AB%2").arg(i % 10).arg(QChar(u'A' + i % 26));
        qso.frequencyHz = 14'074'000 + (i % 3) * 500;
        qso.mode = QSOMode::ft8;
        qso.sentReport = QStringLiteral("-10");
        qso.receivedReport = QStringLiteral("+05");
        qso.radioModel = QStringLiteral("G90");
        qso.notes = notesOf(i);
        list.append(qso);
    }
    return list;
}

} // namespace velmo::bench
