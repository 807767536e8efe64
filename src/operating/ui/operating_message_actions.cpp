/*
 * Fills in the decoded-message row actions: the caller's Rx-frequency setter and three actions
 * that forward to the operating controller, which each lambda holds by reference, so the
 * controller must outlive the returned actions.
 */
#include "operating/ui/operating_message_actions.h"

#include "operating/decoded_callsign_finder.h"
#include "operating/digital_operating_controller.h"
#include "operating/digital_reply_planner.h"

namespace velmo
{

CycleMessageActions operatingMessageActions(DigitalOperatingController& operating,
                                            std::function<void(double hz)> setReceiveAudioHz)
{
    CycleMessageActions actions;
    actions.chooseReceiveFrequency = std::move(setReceiveAudioHz);
    actions.planReply = [&operating](const QString& text) { operating.selectDigitalReply(text); };
    actions.findInLogbook = [&operating](const QString& call) { operating.findDecodedCallInLogbook(call); };
    actions.draftLog = [&operating](const QString& call) { operating.draftLog(call); };
    return withOperatingReading(std::move(actions));
}

CycleMessageActions withOperatingReading(CycleMessageActions actions)
{
    // Offering a reply needs only a readable CQ or directed message; whether a draft actually
    // follows is decided later by suggest.
    actions.canPlanReply = [](const QString& text) { return DigitalReplyPlanner::parse(text).has_value(); };
    actions.callsIn = [](const QString& text) { return DecodedCallsignFinder::candidates(text); };
    return actions;
}

} // namespace velmo
