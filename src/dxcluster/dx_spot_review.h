#pragma once

#include "dxcluster/dx_spot.h"
#include "logbook/local_qso.h"

#include <QDateTime>
#include <QList>
#include <optional>

namespace velmo
{

// Decides which spots the DX Cluster page shows and how it badges them. Only the contacts' callsign and
// frequency are read; a call matches only as the whole upper-cased text (a portable form is another
// station).
namespace DXSpotReview
{

// A spot this far ahead of the clock still shows.
constexpr qint64 toleratedAheadSeconds = 300;

// The band table's name for `hertz`.
std::optional<QString> band(qint64 hertz);

// The spots passing every filter, in input order, uncapped.
QList<DXSpot> visible(const QList<DXSpot>& spots, const QList<LocalQSO>& contacts, const QDateTime& now,
                      std::optional<qint64> maximumAgeMinutes, const std::optional<QString>& band,
                      const std::optional<QString>& mode, bool unworkedOnly);

// The logbook holds the spot's call on the spot's band.
bool workedOnBand(const DXSpot& spot, const QList<LocalQSO>& contacts);

} // namespace DXSpotReview

} // namespace velmo
