#pragma once

#include "dxcluster/dx_call_history.h"
#include "dxcluster/dx_spot.h"

#include <QDateTime>
#include <QList>
#include <optional>

namespace velmo
{

// Decides which spots the DX Cluster page shows; the logbook's side of it is the call index's
// (`DXCallHistory`), which also answers the badges.
namespace DXSpotReview
{

// A spot this far ahead of the clock still shows.
constexpr qint64 toleratedAheadSeconds = 300;

// The band table's name for `hertz`.
std::optional<QString> band(qint64 hertz);

// The spots passing every filter, in input order, uncapped; `unworkedOnly` hides the calls `history`
// holds.
QList<DXSpot> visible(const QList<DXSpot>& spots, const DXCallHistory& history, const QDateTime& now,
                      std::optional<qint64> maximumAgeMinutes, const std::optional<QString>& band,
                      const std::optional<QString>& mode, bool unworkedOnly);
// The same over the contacts themselves, for a caller that keeps no call index: one is made for the call.
QList<DXSpot> visible(const QList<DXSpot>& spots, const QList<LocalQSO>& contacts, const QDateTime& now,
                      std::optional<qint64> maximumAgeMinutes, const std::optional<QString>& band,
                      const std::optional<QString>& mode, bool unworkedOnly);

// The logbook holds the spot's call on the spot's band (the index's rule, over the contacts).
bool workedOnBand(const DXSpot& spot, const QList<LocalQSO>& contacts);

} // namespace DXSpotReview

} // namespace velmo
