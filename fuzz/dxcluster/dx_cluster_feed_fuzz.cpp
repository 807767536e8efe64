// The cluster feed: the lines and the prompt do not depend on how the bytes are cut into chunks, and no
// line is empty, over the length limit, or holds a control byte or an escape.
#include "fuzz_check.h"

#include "dxcluster/dx_cluster_feed.h"

using namespace velmo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte seeds the cut points; the rest is what the node sent.
    unsigned cutSeed = data[0];
    const QByteArray stream = fuzz::bytes(data + 1, size - 1);

    DXClusterFeed whole;
    const QStringList expected = whole.consume(stream);

    DXClusterFeed pieces;
    QStringList found;
    for (qsizetype at = 0; at < stream.size();) {
        cutSeed = cutSeed * 1103515245u + 12345u;
        const qsizetype length = std::min<qsizetype>(stream.size() - at, 1 + (cutSeed >> 16) % 17);
        found += pieces.consume(QByteArrayView(stream).sliced(at, length));
        at += length;
    }
    VELMO_FUZZ_CHECK(found == expected);
    VELMO_FUZZ_CHECK(pieces.prompt() == whole.prompt());
    VELMO_FUZZ_CHECK(whole.prompt().size() <= DXClusterFeed::maximumLineBytes);

    for (const QString& line : expected) {
        VELMO_FUZZ_CHECK(!line.isEmpty());
        // Each byte gives at most one UTF-16 unit (a replacement character for a bad byte).
        VELMO_FUZZ_CHECK(line.size() <= DXClusterFeed::maximumLineBytes);
        for (QChar c : line)
            VELMO_FUZZ_CHECK(c.unicode() >= 32 && c.unicode() != 127);
    }
    return 0;
}
