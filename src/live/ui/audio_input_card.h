// The audio input, level and clip card: the input choice for the selected radio model, a plain level
// monitor, a short clip in memory with its analysis, map and save, and the list of inputs.
#pragma once

#include "support/ui/focus_keeper.h"
#include "support/ui/outcome_on_press.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace velmo
{

class AudioCardController;
class AudioInputPicker;
class LiveReceiveController;
class WAVFrequencyMapView;
class WAVSpectrumBarView;
class WorkTitle;

class AudioInputCard : public QWidget
{
    Q_OBJECT
  public:
    AudioInputCard(LiveReceiveController& live, AudioCardController& controller, QWidget* parent = nullptr);
    void refresh();

  private:
    void refreshClip();
    void refreshInputList();

    LiveReceiveController& live_;
    AudioCardController& controller_;
    AudioInputPicker* picker_;
    QLabel* selectionNote_;
    QPushButton* start_;
    QPushButton* stop_;
    QLabel* status_;
    QProgressBar* meter_;
    QLabel* level_;
    QPushButton* record_;
    QPushButton* finish_;
    QPushButton* discard_;
    QLabel* recordingStatus_;
    QLabel* formatNote_;
    QProgressBar* recordingBar_;
    QLabel* recordedSeconds_;
    QWidget* clipBlock_;
    QPushButton* inspect_;
    QPushButton* map_;
    QPushButton* save_;
    WorkTitle* saveTitle_;
    // A save pressed while the last one is under way is told so on the button.
    OutcomeOnPress saveOutcome_;
    QProgressBar* clipBusy_;
    QLabel* analysisStatus_;
    QLabel* analysisLine_;
    QLabel* fullScale_;
    QLabel* strongest_;
    WAVSpectrumBarView* spectrum_;
    QLabel* noTone_;
    QLabel* mapStatus_;
    FocusWaitsForWork clipFocus_; // Inspect and Map while the clip is worked on
    QWidget* mapBlock_;
    WAVFrequencyMapView* mapView_;
    QLabel* mapEnd_;
    QLabel* mapSections_;
    QLabel* saveStatus_;
    QVBoxLayout* inputList_;
    QString listedInputs_;
};

} // namespace velmo
