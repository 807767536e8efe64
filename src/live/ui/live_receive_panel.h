// The live receive panel: input and live mode, Start / Stop live receive, the rolling waterfall, the status
// sentences, the received cycles and, for the selected cycle, its waterfall and message columns.
#pragma once

#include "digital/ui/cycle_activity_column.h"

#include <QFrame>
#include <QString>
#include <QStringList>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSlider;
class QVBoxLayout;

namespace velmo
{

class AudioCardController;
class AudioInputPicker;
class DigitalSelection;
class LiveReceiveController;
class ModeSegments;
class WAVWaterfallView;

class LiveReceivePanel : public QWidget
{
    Q_OBJECT
  public:
    // `selection` holds the window's one Rx cursor; `rowActions` the logbook and reply actions of
    // the message rows (the panel adds the choice of the receive frequency).
    LiveReceivePanel(LiveReceiveController& live, AudioCardController& audioCard, DigitalSelection& selection,
                     CycleMessageActions rowActions, QWidget* parent = nullptr);
    void refresh();

  signals:
    // The Rx cursor moved; other views of it redraw.
    void receiveAudioHzChanged();

  private:
    void chooseReceiveAudioHz(double hz);
    void chooseOnWaterfall(WAVWaterfallView* view, double x, double width);
    void refreshCycleButtons();

    LiveReceiveController& live_;
    AudioCardController& audioCard_;
    DigitalSelection& selection_;
    AudioInputPicker* picker_;
    ModeSegments* mode_;
    QPushButton* start_;
    QPushButton* stop_;
    QProgressBar* busy_;
    QWidget* rolling_;
    WAVWaterfallView* rollingView_;
    QWidget* rollingScale_;
    QLabel* waiting_;
    QList<QLabel*> statusLines_;
    QLabel* inputNote_;
    QLabel* skippedNote_;
    QWidget* cycles_;
    QCheckBox* follow_;
    QHBoxLayout* cycleButtons_;
    QStringList shownCycleButtons_;
    QWidget* selected_;
    QLabel* summary_;
    QLabel* decoder_;
    QWidget* cycleWaterfall_;
    WAVWaterfallView* cycleView_;
    QSlider* slider_;
    QLabel* sliderValue_;
    CycleActivityColumn* band_;
    CycleActivityColumn* rx_;
};

} // namespace velmo
