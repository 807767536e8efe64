#include "operating/operating_sources.h"

namespace velmo
{

bool OperatingReceiveSource::usesLive() const
{
    const bool historyEmpty = !liveCycleHistory || liveCycleHistory->empty();
    return liveCycleCapture || (!wavChosen && !historyEmpty);
}

DigitalSlotMode OperatingReceiveSource::draftMode() const
{
    return usesLive() ? liveReceiveMode : waterfallMode;
}

namespace OperatingSources
{

namespace
{

void addScanned(QList<DigitalHuntPlanner::Observation>& out, const FT4RecordingScanResult* result,
                const QString& mode)
{
    if (!result)
        return;
    for (size_t j = 0; j < result->segments.size(); ++j)
        for (const FT4ValidatedCandidate& candidate : result->segments[j].batch.readableMessages()) {
            const auto& message = candidate.message();
            if (!message || !message->text)
                continue;
            out.push_back({QString::fromStdString(*message->text), mode, static_cast<qint64>(j),
                           candidate.sync.baseFrequencyHz});
        }
}

} // namespace

QList<DigitalHuntPlanner::Observation> huntObservations(const OperatingReceiveSource& source)
{
    QList<DigitalHuntPlanner::Observation> out;
    if (source.usesLive()) {
        if (!source.liveCycleHistory)
            return out;
        qint64 position = 0;
        for (const LiveDigitalDecodedCycle& cycle : *source.liveCycleHistory) {
            const QString mode = QString::fromUtf8(rawValue(cycle.mode).data(),
                                                   static_cast<qsizetype>(rawValue(cycle.mode).size()));
            for (const LiveDigitalDecodedMessage& message : cycle.messages)
                out.push_back({message.text, mode, position, message.audioFrequencyHz});
            position += 1;
        }
        return out;
    }
    if (source.waterfallMode == DigitalSlotMode::ft8) {
        if (!source.ft8RecordingResult)
            return out;
        const FT8RecordingScanResult& result = *source.ft8RecordingResult;
        for (size_t j = 0; j < result.segments.size(); ++j)
            for (const FT8ValidatedCandidate& candidate : result.segments[j].batch.readableMessages())
                if (candidate.message.text)
                    out.push_back({QString::fromStdString(*candidate.message.text), QStringLiteral("FT8"),
                                   static_cast<qint64>(j), candidate.sync.baseFrequencyHz});
        return out;
    }
    addScanned(out, source.ft4RecordingResult, QStringLiteral("FT4"));
    return out;
}

} // namespace OperatingSources

} // namespace velmo
