/*
 * Picks the decoded cycles the operating panels read from and flattens them into hunt
 * observations. cycles and draftMode both follow the single choice made by usesLive, so messages
 * and the mode a draft names come from the same source.
 */
#include "operating/operating_sources.h"

#include "digital/digital_mode_rules.h"

namespace velmo
{

bool OperatingReceiveSource::usesLive() const
{
    const bool historyEmpty = !liveCycleHistory || liveCycleHistory->empty();
    // Running capture wins even when its history is null or empty, which then yields no cycles
    // rather than the WAV scan.
    return liveCycleCapture || (!wavChosen && !historyEmpty);
}

const std::vector<LiveDigitalDecodedCycle>& OperatingReceiveSource::cycles() const
{
    static const std::vector<LiveDigitalDecodedCycle> none;
    const std::vector<LiveDigitalDecodedCycle>* chosen = usesLive() ? liveCycleHistory : scannedCycles;
    // A null pointer maps to one shared empty vector, so callers always get a reference that stays
    // valid.
    return chosen ? *chosen : none;
}

DigitalSlotMode OperatingReceiveSource::draftMode() const
{
    return usesLive() ? liveReceiveMode : waterfallMode;
}

namespace OperatingSources
{

QList<DigitalHuntPlanner::Observation> huntObservations(const OperatingReceiveSource& source)
{
    QList<DigitalHuntPlanner::Observation> out;
    qint64 position = 0;
    for (const LiveDigitalDecodedCycle& cycle : source.cycles()) {
        const QString mode = modeText(cycle.mode);
        for (const LiveDigitalDecodedMessage& message : cycle.messages)
            out.push_back({message.text, mode, position, message.audioFrequencyHz});
        // Advanced for every cycle, including one with no messages, so the number is the cycle's
        // index in the list.
        position += 1;
    }
    return out;
}

} // namespace OperatingSources

} // namespace velmo
