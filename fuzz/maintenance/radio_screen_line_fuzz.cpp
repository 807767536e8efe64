// The announcement line as the script's output pipe delivers it, read by the live view's line reader.
#include "fuzz_check.h"
#include "maintenance/screen/radio_screen_protocol.h"
#include "maintenance/screen/radio_screen_session.h"

#include <QByteArray>
#include <QStringDecoder>

#include <chrono>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A pipe holds at least 4 KB without a reader; the line reader never needs more than 64 bytes.
    const QByteArray bytes = velmo::fuzz::bytes(data, std::min<std::size_t>(size, 4096));
    int fds[2];
    VELMO_FUZZ_CHECK(::pipe(fds) == 0);
    VELMO_FUZZ_CHECK(::write(fds[1], bytes.constData(), std::size_t(bytes.size())) == bytes.size());
    ::close(fds[1]);
    const std::optional<QByteArray> line =
        velmo::readRadioScreenLine(fds[0], std::chrono::steady_clock::now() + std::chrono::seconds(5));
    ::close(fds[0]);

    const qsizetype lineFeed = bytes.indexOf('\n');
    const bool fits = lineFeed >= 0 && lineFeed <= velmo::RadioScreenProtocol::maximumLineBytes;
    if (!line) {
        // Refused only when there is no short line or it is not UTF-8.
        if (fits) {
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text = decoder.decode(bytes.left(lineFeed));
            VELMO_FUZZ_CHECK(decoder.hasError());
        }
        return 0;
    }
    VELMO_FUZZ_CHECK(fits);
    VELMO_FUZZ_CHECK(*line == bytes.left(lineFeed));
    VELMO_FUZZ_CHECK(!line->contains('\n'));
    if (const std::optional<int> port = velmo::RadioScreenProtocol::announcedPort(*line))
        VELMO_FUZZ_CHECK(*port >= 1 && *port <= 65535);
    return 0;
}
