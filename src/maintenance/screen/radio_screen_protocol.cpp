/*
 * Builds the ssh and nc command lines, the program text and the hex key for a live view. It also
 * parses what comes back: the port announcement line, the 24-byte frame header and ssh's error
 * output. Each parser refuses anything outside the single shape it accepts. It returns nothing or
 * a failure value rather than a partial result.
 */
#include "maintenance/screen/radio_screen_protocol.h"

#include "support/ipv4_address.h"

#include <QStringDecoder>

#include <algorithm>

namespace velmo::RadioScreenProtocol
{

namespace
{
uint32_t littleEndian32(const uint8_t* bytes)
{
    // Byte 0 is the least significant, so bytes 01 02 00 00 give 0x0201, which is 513.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

} // namespace

std::optional<QString> radioAddress(const QString& typed)
{
    // Surrounding white space refuses the text rather than being trimmed away.
    if (typed != typed.trimmed())
        return std::nullopt;
    return validatedIPv4(typed);
}

QStringList sshArguments(const QString& address)
{
    // BatchMode rules out password prompts, StrictHostKeyChecking=yes refuses unknown or changed
    // host keys, and -T asks for no terminal. The remote python3 runs unbuffered and reads its
    // program from standard input.
    return {"-T",
            "-o",
            "BatchMode=yes",
            "-o",
            "ConnectTimeout=5",
            "-o",
            "ServerAliveInterval=3",
            "-o",
            "ServerAliveCountMax=2",
            "-o",
            "StrictHostKeyChecking=yes",
            "root@" + address,
            "python3 -u -"};
}

QStringList ncArguments(const QString& address, int port)
{
    // This nc's connect time limit is -w (it also ends a connection idle that long, which a live view
    // asking for up to 8 frames a second never is).
    return {"-w", "5", address, QString::number(port)};
}

QByteArray keyHex(const QByteArray& key)
{
    return key.toHex();
}

QByteArray programText(const QString& scriptText, const QString& address, const QByteArray& keyHex)
{
    const qsizetype guard = scriptText.indexOf(QLatin1String(mainGuard));
    // Dropping everything from the main guard on keeps the script's own entry point from running.
    // The appended line then calls main_tcp with the address and the key decoded from hex.
    QByteArray text = (guard < 0 ? scriptText : scriptText.left(guard)).toUtf8();
    text += "\nmain_tcp(\"" + address.toUtf8() + "\", bytes.fromhex(\"" + keyHex + "\"))\n";
    return text;
}

std::optional<int> announcedPort(const QByteArray& line)
{
    if (line.size() > maximumLineBytes || !line.startsWith("QSP1 "))
        return std::nullopt;
    // For example, "QSP1 +0080" gives 80. "QSP1 ", a sign with no digits, any other character, or
    // a value of 0 refuses.
    QByteArrayView digits = QByteArrayView(line).sliced(5);
    if (digits.startsWith('+'))
        digits = digits.sliced(1);
    if (digits.isEmpty())
        return std::nullopt;
    int64_t port = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Leading zeros may make the text long; the value stays bounded.
        port = std::min<int64_t>(port * 10 + (c - '0'), 1'000'000);
    }
    if (port < 1 || port > 65535)
        return std::nullopt;
    return int(port);
}

FrameHeader parseHeader(const std::array<uint8_t, headerBytes>& bytes)
{
    FrameHeader header;
    // Magic occupies bytes 0 to 3, followed by five little-endian 32-bit fields at offsets 4, 8,
    // 12, 16 and 20.
    for (int i = 0; i < 4; ++i)
        header.magic[i] = char(bytes[i]);
    header.width = littleEndian32(bytes.data() + 4);
    header.height = littleEndian32(bytes.data() + 8);
    header.stride = littleEndian32(bytes.data() + 12);
    header.payloadLength = littleEndian32(bytes.data() + 16);
    header.sequence = littleEndian32(bytes.data() + 20);
    return header;
}

std::optional<RadioScreenFailure> checkHeader(const FrameHeader& header)
{
    if (header.magic != std::array<char, 4>{'Q', 'S', 'J', '1'})
        return RadioScreenFailure::unknownStream;
    // Only 480 × 800 with a stride of 1,920 and a payload of 1 to 500,000 bytes passes.
    if (header.width != frameWidth || header.height != frameHeight || header.stride != frameStride ||
        header.payloadLength < 1 || header.payloadLength > maximumPayloadBytes)
        return RadioScreenFailure::unsupportedFrame;
    return std::nullopt;
}

QString shownErrorText(const QByteArray& errorTail)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(errorTail);
    // Any invalid UTF-8 yields empty text rather than a partly decoded message.
    if (decoder.hasError())
        return {};
    QString printable;
    printable.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\t')
            printable.append(u' ');
        else if (c == u'\n' ||
                 (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format &&
                  c.category() != QChar::Separator_Line && c.category() != QChar::Separator_Paragraph))
            printable.append(c);
    }
    printable = printable.trimmed();
    if (printable.size() > shownErrorCharacters) {
        qsizetype start = printable.size() - shownErrorCharacters;
        // If the cut falls on the second half of a surrogate pair, start moves past it so no lone
        // half is shown.
        if (printable.at(start).isLowSurrogate())
            ++start;
        printable = printable.mid(start).trimmed();
    }
    return printable;
}

} // namespace velmo::RadioScreenProtocol
