/*
 * Creates the live receive panel, the timing card and the audio input card, wraps each in a page
 * card frame, and passes page events on to them. The live panel's Rx frequency change is
 * re-emitted as this object's own signal. A 200 ms timer calls the audio card controller's tick,
 * running only from pageAppeared until pageLeft. redrawOn ties the change signals of the
 * controller, the clock and any existing monitor to redraws made through the page.
 */
#include "live/ui/live_receive_cards.h"

#include "live/audio_card_controller.h"
#include "live/clock/mac_clock_check.h"
#include "live/ui/audio_input_card.h"
#include "live/ui/live_receive_panel.h"
#include "live/ui/timing_card.h"
#include "support/ui/page.h"
#include "support/ui/page_frame.h"

#include <QFrame>
#include <QTimer>

namespace velmo
{

LiveReceiveCards::LiveReceiveCards(LiveReceiveController& live, MacClockCheck& clock,
                                   AudioCardController& audioCard, DigitalSelection& selection,
                                   CycleMessageActions rowActions, QObject* parent)
    : QObject(parent), live_(live), controller_(audioCard), clock_(clock)
{
    panel_ = new LiveReceivePanel(live, audioCard, selection, std::move(rowActions));
    timing_ = new TimingCard(clock);
    audio_ = new AudioInputCard(live, audioCard);
    livePanel_ = card(panel_);
    timingCard_ = card(timing_);
    audioCard_ = card(audio_);
    connect(panel_, &LiveReceivePanel::receiveAudioHzChanged, this, &LiveReceiveCards::receiveAudioHzChanged);
    // The timer is created stopped; only pageAppeared starts it.
    tick_ = new QTimer(this);
    tick_->setInterval(200);
    connect(tick_, &QTimer::timeout, &controller_, &AudioCardController::tick);
}

void LiveReceiveCards::redrawOn(Page& page)
{
    // A change of the live controller reaches the cards once, through the window's redraw of the page.
    page.redrawPartOn(&controller_, &AudioCardController::changed, [this] { refresh(); });
    page.redrawPartOn(&clock_, &MacClockCheck::changed, [this] { timing_->refresh(); });
    // Monitor changes are hooked only if a monitor exists when redrawOn runs.
    if (ReceiveAudioMonitor* monitor = live_.monitor())
        page.redrawPartOn(monitor, &ReceiveAudioMonitor::changed, [this] { refresh(); });
}

void LiveReceiveCards::pageAppeared()
{
    controller_.pageAppeared();
    // pageLeft works in the reverse order: it stops the tick first and then tells the controller.
    tick_->start();
}

bool LiveReceiveCards::livePanelAbove() const
{
    const ReceiveAudioMonitor* monitor = live_.monitor();
    return monitor && monitor->isLiveCycleCapture();
}

void LiveReceiveCards::refresh()
{
    panel_->refresh();
    audio_->refresh();
}

void LiveReceiveCards::pageLeft()
{
    tick_->stop();
    controller_.pageLeft();
}

} // namespace velmo
