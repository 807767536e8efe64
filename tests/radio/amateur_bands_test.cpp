#include "radio/amateur_bands.h"

#include "common/qt_printers.h"

#include <gtest/gtest.h>

namespace velmo
{
namespace
{

// The look-up takes the first row that holds a frequency, so rows that overlapped or ran out of order would
// silently hide a band; both ends of each row must name its own band and nothing just outside it.
TEST(AmateurBandTable, RowsAreOrderedDisjointAndNameTheirOwnEdges)
{
    const QList<AmateurBand>& bands = amateurBands();
    ASSERT_EQ(bands.size(), 12);
    for (qsizetype i = 0; i < bands.size(); ++i) {
        const AmateurBand& band = bands[i];
        EXPECT_LT(band.lowestHz, band.highestHz) << band.name.toStdString();
        if (i > 0) {
            EXPECT_GT(band.lowestHz, bands[i - 1].highestHz + 1) << band.name.toStdString();
        }
        for (const qint64 edge : {band.lowestHz, band.highestHz}) {
            EXPECT_EQ(amateurBandIndex(edge), i) << edge;
            EXPECT_EQ(amateurBandName(edge), band.name) << edge;
        }
        EXPECT_EQ(amateurBandIndex(band.lowestHz - 1), std::nullopt) << band.name.toStdString();
        EXPECT_EQ(amateurBandIndex(band.highestHz + 1), std::nullopt) << band.name.toStdString();
    }
}

} // namespace
} // namespace velmo
