// The live receive panel: input and live mode, Start / Stop live receive, the rolling waterfall, the status
// sentences, the received cycles and, for the selected cycle, its waterfall and message columns (the
// page's shared cycle view).
#pragma once

#include "digital/ui/cycle_activity_column.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace velmo
{

class AudioCardController;
class AudioInputPicker;
class CycleWorkspaceView;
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
    // The panel redrew from the state.
    void refreshed();

  private:
    void chooseReceiveAudioHz(double hz);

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
    CycleWorkspaceView* cycles_;
    QCheckBox* follow_;
    QLabel* summary_;
    QLabel* decoder_;
};

} // namespace velmo
