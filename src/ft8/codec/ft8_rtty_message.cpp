/*
 * Turns i3 = 3 payloads into contest text of the form "TU; first second R 559 0007". Bit 0 adds
 * "TU; ". Bits 1 to 28 and 29 to 56 are two 28-bit call fields read by
 * FT8StandardMessage::decodeCall. Bit 57 adds "R", bits 58 to 60 hold the report and bits 61 to 73
 * the 13-bit exchange read by exchangeText. Fields are checked in payload order, so an unsupported
 * first call is reported before the second is read.
 */
#include "ft8/codec/ft8_rtty_message.h"

#include "ft8/codec/ft8_payload.h"
#include "ft8/codec/ft8_standard_message.h"
#include "ft8/protocol/ft8_protocol_tables.h"

#include <cstdio>
#include <optional>

namespace velmo
{
namespace
{

using Tables = FT8ProtocolTables;
using Call = FT8StandardMessage::Call;

constexpr int tuFlagBit = 0;
constexpr int call1First = 1;
constexpr int call2First = 29;
constexpr int rFlagBit = 57;
constexpr int reportFirst = 58;
constexpr int exchangeFirst = 61;

// Three ranges are tried: serial numbers from 1 to rttySerialLast as four digits (7 gives "0007"),
// then the label table just above rttyLabelBase, then "X" plus a two-digit count starting at
// "X01". Any other value gives nothing.
std::optional<std::string> exchangeText(int s)
{
    char text[16];
    if (s >= 1 && s <= Tables::rttySerialLast) {
        std::snprintf(text, sizeof text, "%04d", s);
        return text;
    }
    const auto& labels = Tables::shared().rttyLabels;
    // rttyLabelBase + 1 selects labels[0].
    if (s > Tables::rttyLabelBase && s <= Tables::rttyLabelBase + static_cast<int>(labels.size()))
        return labels[s - Tables::rttyLabelBase - 1];
    if (s >= Tables::rttyXFirst && s <= Tables::rttyXLast) {
        std::snprintf(text, sizeof text, "X%02d", s - Tables::rttyXFirst + 1);
        return text;
    }
    return std::nullopt;
}

} // namespace

FT8RTTYMessageStatus FT8RTTYMessage::unpack(std::string_view payload)
{
    if (!isPayload(payload) || payloadI3(payload) != 3)
        return FT8RTTYMessageStatus::invalidPayload();
    const Call first =
        FT8StandardMessage::decodeCall(static_cast<std::uint32_t>(payloadField(payload, call1First, 28)));
    if (first.kind == Call::Kind::unsupported)
        return FT8RTTYMessageStatus::unsupportedCall();
    if (first.kind == Call::Kind::invalid)
        return FT8RTTYMessageStatus::invalidPayload();
    const Call second =
        FT8StandardMessage::decodeCall(static_cast<std::uint32_t>(payloadField(payload, call2First, 28)));
    if (second.kind == Call::Kind::unsupported)
        return FT8RTTYMessageStatus::unsupportedCall();
    // The second call must be a standard callsign, while the first may also be a token or a CQ
    // form.
    if (second.kind == Call::Kind::invalid || !second.isStandardCallsign)
        return FT8RTTYMessageStatus::invalidPayload();
    const auto exchange = exchangeText(static_cast<int>(payloadField(payload, exchangeFirst, 13)));
    if (!exchange)
        return FT8RTTYMessageStatus::invalidPayload();

    std::string text = payload[tuFlagBit] == '1' ? "TU; " : "";
    text += first.text + " " + second.text + " ";
    if (payload[rFlagBit] == '1')
        text += "R ";
    // The report steps by 10 from 529: a field of 3 gives 559 and a field of 7 gives 599.
    text += std::to_string(529 + 10 * payloadField(payload, reportFirst, 3)) + " " + *exchange;
    return FT8RTTYMessageStatus::decoded(text);
}

} // namespace velmo
