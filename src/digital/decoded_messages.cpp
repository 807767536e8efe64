/*
 * Turns the engine's validated FT8 and FT4 candidates into decoded messages and renders an
 * unpacked message's text. Both public list overloads share one template loop, and overload
 * resolution picks the per-candidate conversion.
 */
#include "digital/decoded_messages.h"

namespace velmo
{

namespace
{

LiveDigitalDecodedMessage decodedMessage(std::int64_t id, const FT8ValidatedCandidate& c)
{
    std::optional<QString> recovery;
    // Only the FT8 conversion reads a repair label, so every FT4 message's recoveryLabel stays
    // absent.
    if (const std::optional<std::string> label = c.recoveryLabel())
        recovery = QString::fromStdString(*label);
    return {id, c.sync.startSeconds, c.sync.baseFrequencyHz, decodedMessageText(c.message), recovery};
}

LiveDigitalDecodedMessage decodedMessage(std::int64_t id, const FT4ValidatedCandidate& c)
{
    return {id, c.sync.startSeconds, c.sync.baseFrequencyHz, decodedMessageText(c.message()), std::nullopt};
}

template <typename Candidate>
std::vector<LiveDigitalDecodedMessage> messagesOf(const std::vector<Candidate>& readable)
{
    std::vector<LiveDigitalDecodedMessage> messages;
    // Ids follow list positions, so the third readable candidate becomes the message with id 2.
    messages.reserve(readable.size());
    for (std::size_t i = 0; i < readable.size(); ++i)
        messages.push_back(decodedMessage(static_cast<std::int64_t>(i), readable[i]));
    return messages;
}

} // namespace

std::vector<LiveDigitalDecodedMessage> decodedMessages(const std::vector<FT8ValidatedCandidate>& readable)
{
    return messagesOf(readable);
}

std::vector<LiveDigitalDecodedMessage> decodedMessages(const std::vector<FT4ValidatedCandidate>& readable)
{
    return messagesOf(readable);
}

QString decodedMessageText(const FT8MessageUnpackResult& message)
{
    // A message without text returns empty before its status is looked at.
    if (!message.text)
        return {};
    const QString text = QString::fromStdString(*message.text);
    // Only the telemetry status gets the prefix; every other status shows its text unchanged.
    return message.status == FT8MessageUnpackStatus::telemetry ? QStringLiteral("Telemetry hex: ") + text
                                                               : text;
}

QString decodedMessageText(const std::optional<FT8MessageUnpackResult>& message)
{
    return message ? decodedMessageText(*message) : QString();
}

} // namespace velmo
