/*
 * Turns a CIVFrame into its wire bytes, a hexadecimal text and one English sentence about its
 * command. bytes() lays out the preamble, addresses, command, payload and end byte, and
 * description() renders that through CIVCodec::hexText. decodedValue() picks a sentence by command
 * byte and hands meter and T/RX payloads to the two helpers in the unnamed namespace. Those
 * helpers fall back to the shared not-decoded sentence for sub-commands they do not read.
 */
#include "cat/civ_frame.h"

#include "radio/frequency_text.h"

namespace velmo
{

namespace
{

const QString notDecoded = QStringLiteral("Command payload not decoded in this build");

QString meterSentence(const CIVBytes& payload)
{
    // Only sub-commands 02 and 15 are read; any other sub-command, or an empty payload, gets the
    // not-decoded sentence.
    if (payload.empty() || (payload[0] != 0x02 && payload[0] != 0x15))
        return notDecoded;
    const QString name = payload[0] == 0x02 ? QStringLiteral("S-meter") : QStringLiteral("voltage meter");
    // Passing payload[0] as the expected sub-command leaves only length and digits to check: {02,
    // 01, 28} gives "S-meter raw value 128/255 (uncalibrated)", while a value of 256 or more falls
    // through to the invalid sentence.
    if (const auto value = CIVCodec::meterValue(payload, payload[0]))
        return name + QStringLiteral(" raw value ") + QString::number(*value) +
               QStringLiteral("/255 (uncalibrated)");
    return QStringLiteral("Invalid ") + name + QStringLiteral(" payload (expected 0000–0255 BCD)");
}

QString transmitStatusSentence(const CIVBytes& payload)
{
    if (payload.empty() || payload[0] != 0x00)
        return notDecoded;
    // Exactly two bytes are needed: sub-command 00 and the status. A zero status reads as RX, and
    // any other status byte is printed in hex as a TX code.
    if (payload.size() != 2)
        return QStringLiteral("Invalid T/RX status payload (expected subcommand 00 and one status byte)");
    if (payload[1] == 0)
        return QStringLiteral("Reported RX (one-shot)");
    return QString::asprintf("Reported TX (one-shot, code 0x%02X)", payload[1]);
}

} // namespace

CIVBytes CIVFrame::bytes() const
{
    CIVBytes wire;
    // Six framing bytes: two preamble bytes, destination, source, command and the end byte.
    wire.reserve(payload.size() + 6);
    for (const std::uint8_t byte : {std::uint8_t{0xFE}, std::uint8_t{0xFE}, destination, source, command})
        wire.push_back(byte);
    for (const std::uint8_t byte : payload)
        wire.push_back(byte);
    wire.push_back(0xFD);
    return wire;
}

QString CIVFrame::description() const
{
    return CIVCodec::hexText(bytes());
}

QString CIVFrame::decodedValue() const
{
    switch (command) {
    case 0x03:
        // For example, the payload 00 50 34 12 00 is shown as 12345000 Hz together with its MHz
        // form.
        if (const auto hertz = CIVCodec::frequency(payload))
            return QString::number(*hertz) + QStringLiteral(" Hz (") + FrequencyText::measuredMHz(*hertz) +
                   QStringLiteral(" MHz)");
        return QStringLiteral("Invalid frequency payload (expected five BCD bytes)");
    case 0x04:
        // Only the first byte names the mode; any further payload bytes are ignored.
        if (payload.empty())
            return QStringLiteral("Missing mode byte");
        return CIVCodec::modeName(payload[0]);
    case 0x05:
        if (const auto hertz = CIVCodec::frequency(payload))
            return QStringLiteral("Set active VFO frequency payload: ") + QString::number(*hertz) +
                   QStringLiteral(" Hz (frame content only; tuning not verified)");
        return QStringLiteral("Invalid set-frequency payload (expected five BCD bytes)");
    case 0x15:
        return meterSentence(payload);
    case 0x19:
        // Commands 19 and 1D get a sentence only with the sub-command checked here, while FA and
        // FB get theirs whatever their payload holds.
        if (!payload.empty() && payload[0] == 0x00)
            return QStringLiteral("Transceiver ID response; model interpretation requires verification");
        return notDecoded;
    case 0x1C:
        return transmitStatusSentence(payload);
    case 0x1D:
        if (!payload.empty() && payload[0] == 0x19)
            return QStringLiteral("Velmo radio ID response; model interpretation requires verification");
        return notDecoded;
    case 0xFA:
        return QStringLiteral("NG (command rejected)");
    case 0xFB:
        return QStringLiteral("OK (command acknowledged)");
    default:
        return notDecoded;
    }
}

} // namespace velmo
