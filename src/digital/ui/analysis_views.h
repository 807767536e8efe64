#pragma once

#include "ft8/audio/waterfall_marker_layout.h"
#include "ft8/audio/wav_spectrum_analyzer.h"
#include "ft8/audio/wav_waterfall_analyzer.h"

#include <QPixmap>
#include <QWidget>
#include <optional>
#include <vector>

namespace velmo
{

// The four drawings of engine measurements. Each holds only what it draws, fills the size its caller
// gives it and sets no accessible text of its own.

// Level over time as teal bars, -60 dBFS empty to 0 dBFS full.
class WAVLevelTimelineView : public QWidget
{
    Q_OBJECT
  public:
    explicit WAVLevelTimelineView(QWidget* parent = nullptr);
    void setLevels(std::vector<double> levels);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<double> levels_;
};

// Band levels as indigo bars, -80 dBFS empty to 0 dBFS full.
class WAVSpectrumBarView : public QWidget
{
    Q_OBJECT
  public:
    explicit WAVSpectrumBarView(QWidget* parent = nullptr);
    void setLevels(std::vector<double> levels);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<double> levels_;
};

// A waterfall as coloured cells, time downward, with decode markers and a frequency cursor.
class WAVWaterfallView : public QWidget
{
    Q_OBJECT
  public:
    explicit WAVWaterfallView(QWidget* parent = nullptr);
    // Repaints only when something shown changed; the page passes its state on every redraw.
    void setContent(std::optional<WAVWaterfall> waterfall, double selectedFrequencyHz,
                    std::vector<WaterfallDecodeMarker> markers);
    const std::optional<WAVWaterfall>& waterfall() const { return waterfall_; }

  signals:
    // A click or drag ended at x (view coordinates, possibly outside) on a view of the given width, with a
    // button that chooses the frequency (DigitalCycleMessages::waterfallButtonChoosesFrequency).
    void released(double x, double width);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // The band levels drawn once per waterfall and size; markers and cursor are drawn over them.
    void paintLevels(QPainter& painter, double W, double H) const;

    std::optional<WAVWaterfall> waterfall_;
    QPixmap levels_;
    double selectedFrequencyHz_ = 0;
    std::vector<WaterfallDecodeMarker> markers_;
};

// The snapshots of a frequency map as columns, lowest band at the bottom; an absent one is dark.
class WAVFrequencyMapView : public QWidget
{
    Q_OBJECT
  public:
    explicit WAVFrequencyMapView(QWidget* parent = nullptr);
    void setSnapshots(std::vector<std::optional<WAVSpectrumSnapshot>> snapshots);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<std::optional<WAVSpectrumSnapshot>> snapshots_;
};

} // namespace velmo
