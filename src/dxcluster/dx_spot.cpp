#include "dxcluster/dx_spot.h"

namespace velmo
{

QString DXSpot::id() const
{
    // Integer division of the milliseconds cuts a fraction toward zero.
    const qint64 seconds = reportedAt.toMSecsSinceEpoch() / 1000;
    return call + QLatin1Char('/') + QString::number(frequencyHz) + QLatin1Char('/') +
           QString::number(seconds);
}

} // namespace velmo
