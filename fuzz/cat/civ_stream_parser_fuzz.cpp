// The CI-V stream parser: the frames found do not depend on how the stream is cut into reads, and every
// frame's decoded sentence can be built.
#include "fuzz_check.h"

#include "cat/civ_stream_parser.h"

using namespace velmo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte seeds the cut points; the rest is the stream.
    unsigned cutSeed = data[0];
    const CIVBytes stream(data + 1, data + size);

    CIVStreamParser whole;
    const std::vector<CIVFrame> expected = whole.append(stream);

    CIVStreamParser pieces;
    std::vector<CIVFrame> found;
    std::size_t at = 0;
    while (at < stream.size()) {
        cutSeed = cutSeed * 1103515245u + 12345u;
        const std::size_t length = std::min<std::size_t>(stream.size() - at, 1 + (cutSeed >> 16) % 9);
        const auto frames = pieces.append(CIVBytes(stream.begin() + at, stream.begin() + at + length));
        found.insert(found.end(), frames.begin(), frames.end());
        at += length;
    }
    VELMO_FUZZ_CHECK(found == expected);
    VELMO_FUZZ_CHECK(pieces.buffer() == whole.buffer());
    VELMO_FUZZ_CHECK(whole.buffer().size() <= CIVStreamParser::maximumFrameLength + 1);

    for (const CIVFrame& frame : expected) {
        VELMO_FUZZ_CHECK(frame.bytes().size() <= CIVStreamParser::maximumFrameLength);
        (void)frame.description();
        (void)frame.decodedValue();
    }
    return 0;
}
