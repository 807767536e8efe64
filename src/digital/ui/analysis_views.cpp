/*
 * Paints four engine-measurement views with QPainter. The two bar views share one bar routine and
 * differ only in colour, empty level and gap. The waterfall view caches its cell grid in a pixmap
 * and draws decode markers and a frequency cursor over it, and the frequency map draws one column
 * per snapshot. Setters store the data and request a repaint, and all drawing happens in
 * paintEvent. The waterfall view also reports mouse releases together with its width, so the
 * receiver can map x to a frequency.
 */
#include "digital/ui/analysis_views.h"

#include "digital/digital_cycle_message.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace velmo
{

namespace
{
// The bar backgrounds and the clip of the cell views share this corner radius, so all four views
// are rounded alike.
constexpr double cornerRadius = 6;

QColor systemTeal()
{
    return QColor(48, 176, 199);
}
QColor systemIndigo()
{
    return QColor(88, 86, 214);
}
QColor systemPink()
{
    return QColor(255, 45, 85);
}

// Limits the value to [0,1]. The negated test also sends NaN to 0, since every comparison with NaN
// is false.
double clamp01(double value)
{
    if (!(value > 0))
        return 0;
    return value >= 1 ? 1 : value;
}

struct BarStyle {
    QColor colour;
    double floorDB; // the level drawn as an empty bar
    // Pixels taken off each bar's slot width to leave space between neighbouring bars.
    double gap;
};

// Tints the whole widget, then draws one bar per level in equal slots across the width, each
// growing up from the bottom. A level maps linearly from floorDB (empty) to 0 dB (full): with
// floorDB -60, a level of -15 gives (-15+60)/60 = 0.75 of the height.
void paintBars(QWidget* widget, const std::vector<double>& levels, const BarStyle& style)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    const double W = widget->width();
    const double H = widget->height();
    QColor tint = style.colour;
    tint.setAlphaF(0.08);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(QRectF(0, 0, W, H), cornerRadius, cornerRadius);

    // The tinted background is drawn before this check, so an empty or zero-sized view still shows
    // its rounded box.
    const double n = static_cast<double>(levels.size());
    if (levels.empty() || W <= 0 || H <= 0)
        return;
    // A bar is never narrower than one pixel, even when the gap exceeds the slot width.
    const double barWidth = std::max(W / n - style.gap, 1.0);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(style.colour);
    for (size_t i = 0; i < levels.size(); ++i) {
        const double fraction = clamp01((levels[i] - style.floorDB) / -style.floorDB);
        // A level at or below the floor still draws a one-pixel line.
        const double h = std::max(fraction * H, 1.0);
        painter.drawRect(QRectF(static_cast<double>(i) * W / n, H - h, barWidth, h));
    }
}

void clipToRoundedRect(QPainter& painter, double W, double H)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, W, H), cornerRadius, cornerRadius);
    painter.setClipPath(path);
}
} // namespace

WAVLevelTimelineView::WAVLevelTimelineView(QWidget* parent) : QWidget(parent) {}

void WAVLevelTimelineView::setLevels(std::vector<double> levels)
{
    levels_ = std::move(levels);
    update();
}

void WAVLevelTimelineView::paintEvent(QPaintEvent*)
{
    paintBars(this, levels_, {systemTeal(), -60, 1});
}

WAVSpectrumBarView::WAVSpectrumBarView(QWidget* parent) : QWidget(parent) {}

void WAVSpectrumBarView::setLevels(std::vector<double> levels)
{
    levels_ = std::move(levels);
    update();
}

void WAVSpectrumBarView::paintEvent(QPaintEvent*)
{
    paintBars(this, levels_, {systemIndigo(), -80, 2});
}

WAVWaterfallView::WAVWaterfallView(QWidget* parent) : QWidget(parent) {}

// Returns early when the waterfall, cursor and markers all match the held ones. Markers compare by
// start, duration and base frequency only, so the page can call this on every redraw without
// causing repaints.
void WAVWaterfallView::setContent(std::optional<WAVWaterfall> waterfall, double selectedFrequencyHz,
                                  std::vector<WaterfallDecodeMarker> markers)
{
    const auto sameMarker = [](const WaterfallDecodeMarker& a, const WaterfallDecodeMarker& b) {
        return a.startSeconds == b.startSeconds && a.durationSeconds == b.durationSeconds &&
               a.baseFrequencyHz == b.baseFrequencyHz;
    };
    const bool sameLevels = waterfall == waterfall_;
    if (sameLevels && selectedFrequencyHz == selectedFrequencyHz_ &&
        std::equal(markers.begin(), markers.end(), markers_.begin(), markers_.end(), sameMarker))
        return;
    if (!sameLevels) {
        waterfall_ = std::move(waterfall);
        // Only a changed waterfall drops the cached pixmap; a null pixmap makes the next
        // paintEvent redraw the cells, while a cursor or marker change reuses them.
        levels_ = QPixmap();
    }
    selectedFrequencyHz_ = selectedFrequencyHz;
    markers_ = std::move(markers);
    update();
}

// Needs waterfall_ set and a positive band and row count; paintEvent checks both before calling.
// Row 0 is drawn at the top. Levels map -85 dBFS to 0 and -10 dBFS to 1: -47.5 dBFS gives 0.5,
// which is hue 0.35 and value 0.53. Cells overlap by 0.4 px to hide seams from fractional sizes. A
// short row leaves its remaining cells transparent.
void WAVWaterfallView::paintLevels(QPainter& painter, double W, double H) const
{
    const WAVWaterfall& waterfall = *waterfall_;
    const int B = waterfall.bandCount();
    const size_t R = waterfall.rowsDBFS.size();
    painter.setPen(Qt::NoPen);
    const double c = W / B;
    const double r = H / static_cast<double>(R);
    for (size_t k = 0; k < R; ++k) {
        const std::vector<float>& row = waterfall.rowsDBFS[k];
        for (int j = 0; j < B && j < static_cast<int>(row.size()); ++j) {
            const float level = (row[static_cast<size_t>(j)] + 85.0f) / 75.0f;
            const double l = clamp01(level);
            painter.setBrush(QColor::fromHsvF(0.68 - 0.66 * l, 0.86, 0.08 + 0.9 * l));
            painter.drawRect(QRectF(j * c, static_cast<double>(k) * r, c + 0.4, r + 0.4));
        }
    }
}

void WAVWaterfallView::paintEvent(QPaintEvent*)
{
    const double W = width();
    const double H = height();
    if (!waterfall_)
        return;
    const WAVWaterfall& waterfall = *waterfall_;
    const int B = waterfall.bandCount();
    const size_t R = waterfall.rowsDBFS.size();
    if (B <= 0 || R == 0 || W <= 0 || H <= 0)
        return;
    const qreal ratio = devicePixelRatioF();
    // The cells are redrawn when the cache was cleared or when the widget size times the device
    // pixel ratio changed, for example after a resize. The pixmap is sized in device pixels, and
    // setting its ratio lets paintLevels draw in widget coordinates W and H.
    if (levels_.isNull() || levels_.size() != size() * ratio) {
        levels_ = QPixmap(size() * ratio);
        levels_.setDevicePixelRatio(ratio);
        levels_.fill(Qt::transparent);
        QPainter levels(&levels_);
        paintLevels(levels, W, H);
    }
    QPainter painter(this);
    // The clip rounds the pixmap's corners, and the markers and the cursor drawn afterwards are
    // clipped the same way.
    clipToRoundedRect(painter, W, H);
    painter.drawPixmap(0, 0, levels_);
    painter.setPen(Qt::NoPen);

    painter.setRenderHint(QPainter::Antialiasing);
    QColor shadow(Qt::black);
    shadow.setAlphaF(0.85);
    // Markers whose layout yields no point are skipped. Each marker is a dark 4 px disc under a
    // 2.5 px pink one, so it stands out on any cell colour.
    for (const WaterfallDecodeMarker& marker : markers_) {
        const std::optional<WaterfallMarkerPoint> point = WaterfallMarkerLayout::point(marker, waterfall);
        if (!point)
            continue;
        const double x = point->xFraction * W;
        // y is kept 5 px inside the top and bottom edges so the 4 px outer disc is not cut off; x
        // is not clamped.
        const double y = std::max(std::min(point->yFraction * H, H - 5), 5.0);
        painter.setBrush(shadow);
        painter.drawEllipse(QPointF(x, y), 4.0, 4.0);
        painter.setBrush(systemPink());
        painter.drawEllipse(QPointF(x, y), 2.5, 2.5);
    }

    // The cursor sits at the selected frequency's fraction of the span, clamped to the edges, so a
    // frequency below the lower edge draws at x = 0.
    const double span = waterfall.upperFrequencyHz - waterfall.lowerFrequencyHz;
    const double f = clamp01((selectedFrequencyHz_ - waterfall.lowerFrequencyHz) / span);
    QColor cursor(Qt::white);
    cursor.setAlphaF(0.9);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(cursor, 1));
    painter.drawLine(QPointF(f * W, 0), QPointF(f * W, H));
}

WAVFrequencyMapView::WAVFrequencyMapView(QWidget* parent) : QWidget(parent) {}

void WAVFrequencyMapView::setSnapshots(std::vector<std::optional<WAVSpectrumSnapshot>> snapshots)
{
    snapshots_ = std::move(snapshots);
    update();
}

void WAVWaterfallView::mouseReleaseEvent(QMouseEvent* event)
{
    // Sends x in view coordinates together with the current width, leaving the mapping to a
    // frequency to the receiver.
    if (DigitalCycleMessages::waterfallButtonChoosesFrequency(event->button()))
        emit released(event->position().x(), width());
}

// Draws one column per snapshot, with band 0 at the bottom. A missing snapshot or band counts as
// -120 dBFS, which clamps to the darkest colour. Levels map -80 dBFS to 0 and 0 dBFS to 1: -20
// gives 0.75, which is hue 0.3075.
void WAVFrequencyMapView::paintEvent(QPaintEvent*)
{
    const double W = width();
    const double H = height();
    const size_t N = snapshots_.size();
    if (N == 0 || W <= 0 || H <= 0)
        return;
    QPainter painter(this);
    clipToRoundedRect(painter, W, H);
    painter.setPen(Qt::NoPen);
    // The row count comes from the analyzer constant, not from each snapshot, so columns line up
    // even when a snapshot holds fewer bands.
    constexpr int bands = WAVSpectrumAnalyzer::bandCount;
    const double c = W / static_cast<double>(N);
    const double r = H / bands;
    for (size_t i = 0; i < N; ++i) {
        const std::optional<WAVSpectrumSnapshot>& snapshot = snapshots_[i];
        for (int j = 0; j < bands; ++j) {
            double dB = -120;
            if (snapshot && j < static_cast<int>(snapshot->bandLevelsDBFS.size()))
                dB = snapshot->bandLevelsDBFS[static_cast<size_t>(j)];
            const double l = clamp01((dB + 80) / 80);
            painter.setBrush(QColor::fromHsvF(0.72 - 0.55 * l, 0.85, 0.1 + 0.88 * l));
            painter.drawRect(QRectF(static_cast<double>(i) * c, H - (j + 1) * r, c + 0.3, r + 0.3));
        }
    }
}

} // namespace velmo
