/*
 * Keeps the spots the DX Cluster page may show: each spot is dropped by the first filter it fails,
 * either being reported too far ahead of `now`, too old, on another band, in another mode, or
 * already worked. The contacts overloads build a `DXCallHistory` and hand over to the index-based
 * checks.
 */
#include "dxcluster/dx_spot_review.h"

#include "radio/amateur_bands.h"

#include <algorithm>

namespace velmo
{

std::optional<QString> DXSpotReview::band(qint64 hertz)
{
    return amateurBandName(hertz);
}

QList<DXSpot> DXSpotReview::visible(const QList<DXSpot>& spots, const DXCallHistory& history,
                                    const QDateTime& now, std::optional<qint64> maximumAgeMinutes,
                                    const std::optional<QString>& bandName,
                                    const std::optional<QString>& mode, bool unworkedOnly)
{
    const qint64 nowMs = now.toMSecsSinceEpoch();
    QList<DXSpot> shown;
    for (const DXSpot& spot : spots) {
        const qint64 ageMs = nowMs - spot.reportedAt.toMSecsSinceEpoch();
        // Example: now 12:00, reported 12:06 gives an age of -360000 ms, below -300000, so the
        // spot is skipped.
        if (ageMs < -toleratedAheadSeconds * 1000)
            continue;
        // Saturates instead of overflowing for absurd limits; the page offers 15, 60 and 360 minutes.
        if (maximumAgeMinutes && ageMs > std::min<qint64>(*maximumAgeMinutes, 1'000'000'000'000) * 60'000)
            continue;
        // A frequency outside every band yields no name, which never equals `bandName`, so a band
        // filter hides it.
        if (bandName && band(spot.frequencyHz) != *bandName)
            continue;
        if (mode && spot.modeHint != *mode)
            continue;
        if (unworkedOnly && history.worked(spot.call))
            continue;
        shown.append(spot);
    }
    return shown;
}

QList<DXSpot> DXSpotReview::visible(const QList<DXSpot>& spots, const QList<LocalQSO>& contacts,
                                    const QDateTime& now, std::optional<qint64> maximumAgeMinutes,
                                    const std::optional<QString>& bandName,
                                    const std::optional<QString>& mode, bool unworkedOnly)
{
    // A new index is built from the contacts on every call.
    return visible(spots, DXCallHistory(contacts), now, maximumAgeMinutes, bandName, mode, unworkedOnly);
}

bool DXSpotReview::workedOnBand(const DXSpot& spot, const QList<LocalQSO>& contacts)
{
    return DXCallHistory(contacts).workedOnBand(spot);
}

} // namespace velmo
