#pragma once

#include "support/ui/focus_keeper.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QProgressBar;
class QSlider;
class QVBoxLayout;

namespace velmo
{

class DigitalRecordingWorkbench;
class WAVFrequencyMapView;
class WAVLevelTimelineView;
class WAVSpectrumBarView;

// "Local WAV inspection": the file card, the file summary with its level over time, the audio frequency
// snapshot of a chosen section and the sampled frequency map. The FT8 and FT4 cards follow in `body()`.
class WAVAnalysisPanel : public QWidget
{
    Q_OBJECT
  public:
    explicit WAVAnalysisPanel(DigitalRecordingWorkbench& workbench, QWidget* parent = nullptr);
    void refresh();
    // The part shown only while a file summary is present; the mode cards are appended to it.
    QVBoxLayout* body() { return bodyLayout_; }

  private:
    QWidget* buildFileCard();
    QWidget* buildSummary();
    QWidget* buildSnapshot();
    QWidget* buildFrequencyMap();
    void refreshSummary();
    void refreshSnapshot();
    void refreshFrequencyMap();
    void sliderMoved(int value);
    // A button that goes off while its work runs hands the focus to the line that reports the work (else
    // the panel's heading) and takes it back when the work is over; Qt would pass it down the Tab chain to
    // another card.
    void enableKeepingFocus(QPushButton* button, bool enabled, QLabel* statusLine);

    DigitalRecordingWorkbench& workbench_;
    QLabel* heading_;
    QPushButton* chooseButton_;
    FocusWaitsForWork focusWaits_;
    QProgressBar* analysisProgress_;
    QPushButton* clearButton_;
    QLabel* wavStatus_;
    QWidget* body_;
    QVBoxLayout* bodyLayout_;

    QLabel* fileName_;
    QLabel* format_;
    QLabel* levels_;
    WAVLevelTimelineView* timeline_;
    QLabel* durationEnd_;
    QLabel* fullScale_;

    QWidget* sectionChooser_;
    QLabel* sectionStart_;
    QSlider* slider_;
    double sliderLast_ = 0;
    QPushButton* inspectButton_;
    QProgressBar* spectrumProgress_;
    QLabel* spectrumStatus_;
    QWidget* snapshot_;
    QLabel* strongest_;
    QLabel* measured_;
    WAVSpectrumBarView* spectrumBars_;
    QLabel* spectrumLower_;
    QLabel* spectrumUpper_;
    QLabel* noSnapshot_;

    QPushButton* mapButton_;
    QProgressBar* mapProgress_;
    QLabel* mapStatus_;
    QWidget* map_;
    WAVFrequencyMapView* mapView_;
    QLabel* mapEnd_;
    QLabel* mapSections_;
};

// A small busy indicator, as the panels show beside a running action.
// Named once, by `name`: a second name told at once is read as the last one told twice.
QProgressBar* smallBusyIndicator(const QString& name = QStringLiteral("Working"), QWidget* parent = nullptr);

} // namespace velmo
