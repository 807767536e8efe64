// Frames and announcements as they arrive from the network: the first 24 bytes are a frame header, the
// rest its payload; the same bytes also serve as an announcement line and a typed address.
#include "fuzz_check.h"
#include "maintenance/screen/radio_screen_frame_decoder.h"
#include "maintenance/screen/radio_screen_protocol.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <cstring>

namespace P = velmo::RadioScreenProtocol;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = velmo::fuzz::bytes(data, size);

    // The header is copied into a fixed array of exactly headerBytes, so parseHeader never reads
    // past the input; shorter inputs skip this step.
    if (size >= size_t(P::headerBytes)) {
        std::array<uint8_t, P::headerBytes> raw{};
        std::memcpy(raw.data(), data, raw.size());
        const P::FrameHeader header = P::parseHeader(raw);
        if (!P::checkHeader(header)) {
            VELMO_FUZZ_CHECK(std::memcmp(data, "QSJ1", 4) == 0);
            VELMO_FUZZ_CHECK(header.width == 480 && header.height == 800 && header.stride == 1920);
            VELMO_FUZZ_CHECK(header.payloadLength >= 1 && header.payloadLength <= P::maximumPayloadBytes);
        }
    }

    // Only inputs longer than the header lose it: with 30 bytes the payload is the last 6, but
    // with exactly headerBytes bytes the whole input is the payload, so short inputs still reach
    // the decoder.
    const QByteArray payload = size > size_t(P::headerBytes) ? bytes.mid(P::headerBytes) : bytes;
    // An image comes back only for payloads that begin with the PNG signature, and it is always
    // 800 wide and 480 tall, the header's width and height swapped.
    if (const std::optional<QImage> upright = velmo::decodeUprightRadioFrame(payload)) {
        VELMO_FUZZ_CHECK(upright->size() == QSize(800, 480));
        VELMO_FUZZ_CHECK(payload.startsWith("\x89PNG\r\n\x1a\n"));
    }

    // A port is announced only by a line that starts with "QSP1 " and fits maximumLineBytes, and
    // it always lies within 1 to 65535.
    if (const std::optional<int> port = P::announcedPort(bytes)) {
        VELMO_FUZZ_CHECK(*port >= 1 && *port <= 65535);
        VELMO_FUZZ_CHECK(bytes.startsWith("QSP1 ") && bytes.size() <= P::maximumLineBytes);
    }

    // The same bytes read as UTF-8 text give an address only when it is four dot-separated parts
    // made of digits alone.
    if (const std::optional<QString> address = P::radioAddress(QString::fromUtf8(bytes))) {
        VELMO_FUZZ_CHECK(address->split('.').size() == 4);
        for (QChar c : *address)
            VELMO_FUZZ_CHECK(c == u'.' || (c >= u'0' && c <= u'9'));
    }
    return 0;
}
