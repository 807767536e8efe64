#include "ft8/codec/ft8_telemetry_message.h"

#include "ft8/codec/ft8_payload.h"
#include "ft8/protocol/ft8_protocol_tables.h"

namespace velmo
{

std::optional<std::string> FT8TelemetryMessage::hexadecimal(std::string_view payload)
{
    if (!isPayload(payload) || payloadI3(payload) != 0 || payloadN3(payload) != 5)
        return std::nullopt;
    const std::string& hexDigits = FT8ProtocolTables::shared().hexDigits;
    // The 71 bits are one number: a leading 0 bit aligns it on whole hex digits.
    const std::string bits = "0" + std::string(payload.substr(0, 71));
    std::string text;
    for (size_t group = 0; group < bits.size(); group += 4)
        text.push_back(hexDigits[payloadField(bits, static_cast<int>(group), 4)]);
    return text;
}

} // namespace velmo
