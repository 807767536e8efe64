#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace velmo
{

// The one amateur band table of the program: every place that names the band of a frequency asks it.
struct AmateurBand {
    QString name;
    // Both ends belong to the band.
    qint64 lowestHz;
    qint64 highestHz;
};

// Twelve rows from 160m to 2m, in look-up order.
const QList<AmateurBand>& amateurBands();
// The band holding `hertz`, or none between, below and above the rows.
std::optional<QString> amateurBandName(qint64 hertz);
// Its row in amateurBands().
std::optional<qsizetype> amateurBandIndex(qint64 hertz);

} // namespace velmo
