/*
 * Renders the WAV analysis widgets offscreen into transparent ARGB images and reads individual
 * pixels back. The tests cover bar heights of the level and spectrum views, the faint tint of an
 * empty level view, an empty waterfall, waterfall cells with cursor and marker, and a frequency
 * map with no snapshots. Each test sets content, renders through render(), then compares pixels,
 * so the expected colours must match what the views paint exactly.
 */
#include "digital/ui/analysis_views.h"

#include <QImage>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

// Rows from the bottom of column x whose pixel is exactly `colour`.
int paintedHeight(const QImage& image, int x, QRgb colour)
{
    int height = 0;
    // Stops at the first pixel that differs, so a differently coloured or blended bar edge ends
    // the count. A column whose bottom pixel differs counts 0.
    for (int y = image.height() - 1; y >= 0 && image.pixel(x, y) == colour; --y)
        ++height;
    return height;
}

QImage render(QWidget& view, int width, int height)
{
    view.resize(width, height);
    QImage image(width, height, QImage::Format_ARGB32);
    // Starting transparent makes every pixel the view leaves unpainted read back with alpha 0,
    // which the empty-waterfall test relies on.
    image.fill(Qt::transparent);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(AnalysisViews, BarsStandOnTheBottomScaledToTheirFloor)
{
    WAVLevelTimelineView levels;
    levels.setLevels({-70, -60, -30, 3});
    const QImage levelImage = render(levels, 100, 80);
    const QRgb teal = QColor(48, 176, 199).rgba();
    // Bars are 24 wide at x = 0, 25, 50, 75: below the floor still 1 point, half at -30, full above 0.
    EXPECT_EQ(paintedHeight(levelImage, 10, teal), 1);
    EXPECT_EQ(paintedHeight(levelImage, 35, teal), 1);
    EXPECT_EQ(paintedHeight(levelImage, 60, teal), 40);
    EXPECT_EQ(paintedHeight(levelImage, 85, teal), 80);
    // x = 99 lies just after the fourth bar, whose 24 points run from 75 to 98.
    EXPECT_NE(levelImage.pixel(99, 40), teal) << "the gap after the last bar";

    WAVSpectrumBarView spectrum;
    spectrum.setLevels({-120, -40});
    const QImage spectrumImage = render(spectrum, 100, 80);
    const QRgb indigo = QColor(88, 86, 214).rgba();
    // Two levels split the 100-point width, so x = 10 samples the first bar and x = 60 the second.
    // The level of -120 gets the 1-point minimum and -40 gets half of the 80-point height.
    EXPECT_EQ(paintedHeight(spectrumImage, 10, indigo), 1);
    EXPECT_EQ(paintedHeight(spectrumImage, 60, indigo), 40);
}

TEST(AnalysisViews, EmptyLevelsDrawOnlyTheTint)
{
    WAVLevelTimelineView levels;
    const QImage image = render(levels, 60, 40);
    const QColor centre = QColor::fromRgba(image.pixel(30, 20));
    // With no levels, the centre pixel must carry some paint but stay faint, with alpha from 1 to
    // 39.
    EXPECT_GT(centre.alpha(), 0);
    EXPECT_LT(centre.alpha(), 40);
}

TEST(AnalysisViews, WaterfallWithoutBandsDrawsNothing)
{
    WAVWaterfallView view;
    WAVWaterfall empty;
    // A single row with no bins: the frequency range is set, but there is no cell to draw.
    empty.rowsDBFS = {{}};
    empty.upperFrequencyHz = 4000;
    empty.lowerFrequencyHz = 200;
    view.setContent(empty, 1000, {});
    const QImage image = render(view, 80, 60);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(qAlpha(image.pixel(x, y)), 0);
}

TEST(AnalysisViews, WaterfallCellsMarkersAndCursor)
{
    WAVWaterfall waterfall;
    waterfall.startSeconds = 0;
    waterfall.durationSeconds = 15;
    waterfall.lowerFrequencyHz = 200;
    waterfall.upperFrequencyHz = 4000;
    waterfall.windowDurationSeconds = 0.1;
    // Two time rows of two bins each, so the left half of the 200-point image shows the -100 bins
    // and the right half the -10 bins.
    waterfall.rowsDBFS = {{-100, -10}, {-100, -10}};
    WAVWaterfallView view;
    // Cursor below the band: left edge. A marker before the start sits 5 points down.
    view.setContent(waterfall, 50, {{-1, 12.64, 3000}});
    const QImage image = render(view, 200, 100);
    // x = 150 is in the right half, where the -10 bin gets the hot hue. x = 50 is in the left
    // half, where the -100 bin gets the dark cold hue.
    EXPECT_EQ(image.pixel(150, 50), QColor::fromHsvF(0.02, 0.86, 0.98).rgba());
    EXPECT_EQ(image.pixel(50, 50), QColor::fromHsvF(0.68, 0.86, 0.08).rgba());
    // The 50 Hz cursor lies below the 200 Hz lower edge and is expected clamped to x = 0 and drawn
    // bright.
    const QColor cursor = QColor::fromRgba(image.pixel(0, 50));
    EXPECT_GT(cursor.lightness(), 180);
    // 3000 Hz across the 200 to 4000 Hz band over 200 points: 2800 / 3800 * 200 ≈ 147.4, which
    // rounds to x = 147.
    const double markerX = (3000.0 - 200) / 3800 * 200;
    const QColor marker = QColor::fromRgba(image.pixel(qRound(markerX), 5));
    EXPECT_GT(marker.red(), 200);
    EXPECT_LT(marker.green(), 100);
}

TEST(AnalysisViews, FrequencyMapOfAbsentSnapshotsIsUniformlyDark)
{
    WAVFrequencyMapView view;
    view.setSnapshots(std::vector<std::optional<WAVSpectrumSnapshot>>(32));
    const QImage image = render(view, 128, 96);
    const QRgb darkest = QColor::fromHsvF(0.72, 0.85, 0.1).rgba();
    // Samples a grid inset 10 points from each edge, every 5 points across and every 7 down. Every
    // sample must equal that one colour.
    for (int y = 10; y < 86; y += 7)
        for (int x = 10; x < 118; x += 5)
            ASSERT_EQ(image.pixel(x, y), darkest) << x << "," << y;
}

} // namespace
} // namespace velmo
