// What the program and the radio's screen-stream script say to each other: the ssh and nc command
// lines, the program text with its call line, the port announcement and the frame header.
#pragma once

#include "maintenance/screen/radio_screen_failure.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace velmo::RadioScreenProtocol
{

inline constexpr int keyBytes = 32;
inline constexpr int headerBytes = 24;
inline constexpr uint32_t frameWidth = 480;
inline constexpr uint32_t frameHeight = 800;
inline constexpr uint32_t frameStride = frameWidth * 4;
inline constexpr uint32_t maximumPayloadBytes = 500'000;
inline constexpr char requestByte = 'F';
// An announcement line holds at most this many bytes before its line feed.
inline constexpr int maximumLineBytes = 63;
inline constexpr char mainGuard[] = "if __name__ == \"__main__\":";

// The address a live view uses: four dot-separated decimal parts of 0 to 255 (leading zeros allowed,
// nothing else, not even surrounding white space), written without leading zeros, so ssh and nc (which
// read "010" as octal) reach the host the operator typed, the same one the network check looks at.
// Absent when the text is refused.
std::optional<QString> radioAddress(const QString& typed);

QStringList sshArguments(const QString& address);
QStringList ncArguments(const QString& address, int port);

// The 32 key bytes as 64 lowercase hexadecimal digits.
QByteArray keyHex(const QByteArray& key);

// The script's text before its main guard (all of it without one), then the line that starts it.
QByteArray programText(const QString& scriptText, const QString& address, const QByteArray& keyHex);

// The port of a "QSP1 <port>" line (without its line feed); absent unless the line is exactly that,
// with a port of 1 to 65535 (an optional plus sign before the digits is allowed).
std::optional<int> announcedPort(const QByteArray& line);

// ssh's standard error as the end sentence shows it: decoded as UTF-8 (nothing when it is not valid),
// control and format characters dropped except line breaks (a tab becomes a space), trimmed, and only its
// last `shownErrorCharacters` characters, where the last lines of an error are.
inline constexpr qsizetype shownErrorCharacters = 512;
QString shownErrorText(const QByteArray& errorTail);

struct FrameHeader {
    std::array<char, 4> magic{};
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t stride = 0;
    uint32_t payloadLength = 0;
    uint32_t sequence = 0;
};

FrameHeader parseHeader(const std::array<uint8_t, headerBytes>& bytes);
// Absent for a header of the one accepted shape; the failure otherwise.
std::optional<RadioScreenFailure> checkHeader(const FrameHeader& header);

} // namespace velmo::RadioScreenProtocol
