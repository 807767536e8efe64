/*
 * Converts between CI-V payload bytes and plain values: BCD frequencies both ways, mode bytes to
 * names, meter readings, the T/RX status byte, and hexadecimal text both ways. Every reader
 * returns no value rather than a partial one when a length, sub-command or digit does not fit.
 * parseHex splits text into pieces and hands each one to parseHexByteNumber, which reads its
 * digits through hexDigitValue.
 */
#include "cat/civ_value_codec.h"

#include "radio/frequency_text.h"

#include <QStringList>

namespace velmo::CIVCodec
{

namespace
{

int hexDigitValue(QChar c)
{
    // Only ASCII hexadecimal digits count; any other character gives -1.
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

std::optional<std::int64_t> frequency(const CIVBytes& payload)
{
    // Each byte holds two decimal digits, with the least significant pair first. For example, 00
    // 50 34 12 00 gives 0 + 50*100 + 34*10000 + 12*1000000 = 12345000 Hz. A nibble above 9 refuses
    // the whole payload.
    if (payload.size() != 5)
        return std::nullopt;
    std::int64_t hertz = 0;
    std::int64_t place = 1;
    for (const std::uint8_t byte : payload) {
        const int high = byte >> 4;
        const int low = byte & 0x0F;
        if (high > 9 || low > 9)
            return std::nullopt;
        hertz += (low + 10 * high) * place;
        place *= 100;
    }
    return hertz;
}

std::optional<CIVBytes> frequencyBytes(std::int64_t hertz)
{
    // For example, 14074000 splits into the pairs 00, 40, 07, 14 and 00, least significant first,
    // and each pair is written as one BCD byte.
    if (hertz < 0 || hertz > FrequencyText::maximumHertz)
        return std::nullopt;
    CIVBytes bytes;
    for (int i = 0; i < 5; ++i) {
        const auto pair = static_cast<int>(hertz % 100);
        bytes.push_back(static_cast<std::uint8_t>((pair / 10) * 16 + pair % 10));
        hertz /= 100;
    }
    return bytes;
}

QString modeName(std::uint8_t mode)
{
    switch (mode) {
    case 0x00:
        return QStringLiteral("LSB");
    case 0x01:
        return QStringLiteral("USB");
    case 0x02:
        return QStringLiteral("AM");
    case 0x03:
        return QStringLiteral("CW");
    case 0x05:
        return QStringLiteral("NFM");
    case 0x07:
        return QStringLiteral("CWR");
    default:
        // A mode byte without a name still gets a sentence carrying the byte in hex.
        return QString::asprintf("Unmapped mode 0x%02X", mode);
    }
}

std::optional<int> meterValue(const CIVBytes& payload, std::uint8_t subcommand)
{
    if (payload.size() != 3 || payload[0] != subcommand)
        return std::nullopt;
    // The four digits are read most significant first: {02, 01, 28} gives 128.
    const int digits[] = {payload[1] >> 4, payload[1] & 0x0F, payload[2] >> 4, payload[2] & 0x0F};
    for (const int digit : digits)
        if (digit > 9)
            return std::nullopt;
    const int value = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    if (value >= 256)
        return std::nullopt;
    return value;
}

std::optional<std::uint8_t> transmitStatusCode(const CIVBytes& payload)
{
    if (payload.size() != 2 || payload[0] != 0x00)
        return std::nullopt;
    return payload[1];
}

std::optional<CIVBytes> parseHex(const QString& text)
{
    CIVBytes bytes;
    qsizetype start = 0;
    bool anyPiece = false;
    // The loop runs one past the end so the last piece is flushed. Runs of separators make empty
    // pieces, which are skipped. "FE,FE 94" gives three bytes, while empty or separator-only text
    // gives no value.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !text[i].isSpace() && text[i] != u',')
            continue;
        const QStringView piece = QStringView(text).mid(start, i - start);
        start = i + 1;
        if (piece.isEmpty())
            continue;
        anyPiece = true;
        // Only two-character pieces are read, so "F" or "0FE" fails the whole text. A signed piece
        // such as "+F" passes as 0x0F.
        const auto byte = piece.size() == 2 ? parseHexByteNumber(piece) : std::nullopt;
        if (!byte)
            return std::nullopt;
        bytes.push_back(*byte);
    }
    if (!anyPiece)
        return std::nullopt;
    return bytes;
}

QString hexText(const CIVBytes& bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()) * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            text += u' ';
        text += QString::asprintf("%02X", bytes[i]);
    }
    return text;
}

std::optional<std::uint8_t> parseHexByteNumber(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        // The bound is checked after every digit, so leading zeros are allowed ("00FF" is 255) and
        // a long text stops early.
        value = value * 16 + digit;
        if (value > 255)
            return std::nullopt;
    }
    if (negative && value != 0)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

} // namespace velmo::CIVCodec
