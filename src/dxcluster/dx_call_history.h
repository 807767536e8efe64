#pragma once

#include "dxcluster/dx_spot.h"
#include "logbook/contact/local_qso.h"

#include <QHash>
#include <QList>
#include <QString>

namespace velmo
{

// The logged calls, upper-cased, each with the bands it was logged on: what the spot badges and the
// new-calls filter ask of the logbook, answered without scanning it. Only the contacts' callsign and
// frequency are read; a call matches only as the whole upper-cased text (a portable form is another
// station). One pass over the contacts builds it; it is built again only when the logbook's list changes.
class DXCallHistory
{
  public:
    DXCallHistory() = default;
    explicit DXCallHistory(const QList<LocalQSO>& contacts) { update(contacts); }

    // Rebuilds from `contacts` unless they are the very list it was built from. A list that changed
    // since is another list: the logbook's copy detaches when it is written while this one shares it.
    void update(const QList<LocalQSO>& contacts);

    bool isEmpty() const { return bands_.isEmpty(); }
    // Some contact's callsign, upper-cased, is exactly `call`.
    bool worked(const QString& call) const { return bands_.contains(call); }
    // The spot's call was logged on the spot's band; false for a spot outside every band.
    bool workedOnBand(const DXSpot& spot) const;

  private:
    QList<LocalQSO> source_;
    // One bit per row of the band table; a call logged only outside every band has none.
    QHash<QString, quint32> bands_;
};

} // namespace velmo
