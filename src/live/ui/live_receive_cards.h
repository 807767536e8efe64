// The live receive cards of the FT8 / FT4 page (the live receive panel, the timing card and the audio
// card) with the page-wide handlers they bring: the appear handler, the 0.2-second tick and the leave
// handler.
#pragma once

#include "digital/ui/cycle_activity_column.h"

#include <QObject>

class QFrame;
class QTimer;

namespace velmo
{

class AudioCardController;
class AudioInputCard;
class DigitalSelection;
class LiveReceiveController;
class LiveReceivePanel;
class MacClockCheck;
class Page;
class TimingCard;

class LiveReceiveCards : public QObject
{
    Q_OBJECT
  public:
    // The cards are parented to the page that places them.
    LiveReceiveCards(LiveReceiveController& live, MacClockCheck& clock, AudioCardController& audioCard,
                     DigitalSelection& selection, CycleMessageActions rowActions, QObject* parent = nullptr);

    QFrame* livePanel() const { return livePanel_; }
    QFrame* timingCard() const { return timingCard_; }
    QFrame* audioCard() const { return audioCard_; }
    // While cycles are captured the live panel sits above the decoded-cycle workspace, otherwise below it.
    bool livePanelAbove() const;

    void refresh();
    // The cards' own changes redraw them while `page`, which places them, is shown.
    void redrawOn(Page& page);
    // The page's appear handler: reads the inputs again and starts the 0.2-second tick.
    void pageAppeared();
    void pageLeft();

  signals:
    // The Rx cursor moved in the live panel.
    void receiveAudioHzChanged();

  private:
    LiveReceiveController& live_;
    AudioCardController& controller_;
    MacClockCheck& clock_;
    LiveReceivePanel* panel_;
    TimingCard* timing_;
    AudioInputCard* audio_;
    QFrame* livePanel_;
    QFrame* timingCard_;
    QFrame* audioCard_;
    QTimer* tick_;
};

} // namespace velmo
