#include "digital/scanned_cycles.h"

#include "ft8/protocol/digital_mode_protocol.h"

namespace velmo
{

namespace
{

LiveDigitalDecodedMessage decodedMessage(std::int64_t id, const FT8ValidatedCandidate& c)
{
    std::optional<QString> recovery;
    if (const std::optional<std::string> label = c.recoveryLabel())
        recovery = QString::fromStdString(*label);
    return {id, c.sync.startSeconds, c.sync.baseFrequencyHz, decodedMessageText(c.message), recovery};
}

LiveDigitalDecodedMessage decodedMessage(std::int64_t id, const FT4ValidatedCandidate& c)
{
    return {id, c.sync.startSeconds, c.sync.baseFrequencyHz, decodedMessageText(c.message()), std::nullopt};
}

template <typename Result>
std::vector<LiveDigitalDecodedCycle> cyclesOf(const Result& result, DigitalSlotMode mode)
{
    std::vector<LiveDigitalDecodedCycle> cycles;
    cycles.reserve(result.segments.size());
    for (std::size_t i = 0; i < result.segments.size(); ++i) {
        LiveDigitalDecodedCycle cycle;
        cycle.mode = mode;
        cycle.startedAt = periodSeconds(mode) * static_cast<double>(i);
        const auto readable = result.segments[i].batch.readableMessages();
        cycle.messages.reserve(readable.size());
        for (std::size_t j = 0; j < readable.size(); ++j)
            cycle.messages.push_back(decodedMessage(static_cast<std::int64_t>(j), readable[j]));
        cycles.push_back(std::move(cycle));
    }
    return cycles;
}

} // namespace

std::vector<LiveDigitalDecodedCycle> decodedCycles(const FT8RecordingScanResult& result)
{
    return cyclesOf(result, DigitalSlotMode::ft8);
}

std::vector<LiveDigitalDecodedCycle> decodedCycles(const FT4RecordingScanResult& result)
{
    return cyclesOf(result, DigitalSlotMode::ft4);
}

QString decodedMessageText(const FT8MessageUnpackResult& message)
{
    if (!message.text)
        return {};
    const QString text = QString::fromStdString(*message.text);
    return message.status == FT8MessageUnpackStatus::telemetry ? QStringLiteral("Telemetry hex: ") + text
                                                               : text;
}

QString decodedMessageText(const std::optional<FT8MessageUnpackResult>& message)
{
    return message ? decodedMessageText(*message) : QString();
}

} // namespace velmo
