#include "operating/ui/operating_message_actions.h"

#include "operating/digital_operating_controller.h"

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
    return actions;
}

} // namespace velmo
