/*
 * Tests CIVStreamParser, which takes byte chunks through append, returns the frames they complete
 * in stream order, and keeps unfinished bytes visible through buffer(). The cases cover frames
 * split across calls, leading noise, resync when a second preamble cuts a frame short, end bytes
 * in the address or command positions, several frames in one read, and the 128-byte cap on both a
 * frame and the buffer.
 */
#include "cat/civ_codec.h"
#include "cat/civ_stream_parser.h"

#include <gtest/gtest.h>

namespace velmo
{
namespace
{

// value() assumes the hex text parses, so a typo in a test's hex fails that test.
CIVBytes streamHex(const char* text)
{
    return CIVCodec::parseHex(QString::fromUtf8(text)).value();
}

// The BCD frequency payload of the 14074000 Hz reading, sent as a reply from radio 88 to
// controller E0.
const CIVFrame kFrequencyReply{0xE0, 0x88, 0x03, {0x00, 0x40, 0x07, 0x14, 0x00}};

TEST(CIVStreamParser, WholeFrameInOneCall)
{
    CIVStreamParser parser;
    EXPECT_EQ(parser.append(streamHex("FE FE E0 88 03 00 40 07 14 00 FD")),
              std::vector<CIVFrame>{kFrequencyReply});
    EXPECT_TRUE(parser.buffer().empty());
}

TEST(CIVStreamParser, FrameFedOneByteAtATimeAppearsOnItsLastByte)
{
    CIVStreamParser parser;
    const CIVBytes bytes = streamHex("FE FE E0 88 03 00 40 07 14 00 FD");
    // Every byte except the last must return nothing, so a frame is released only when its FD
    // arrives.
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        EXPECT_TRUE(parser.append({bytes[i]}).empty()) << "byte " << i;
    EXPECT_EQ(parser.append({bytes.back()}), std::vector<CIVFrame>{kFrequencyReply});
}

TEST(CIVStreamParser, LeadingNoiseVanishesAndATrailingFeWaitsForItsPair)
{
    CIVStreamParser parser;
    // The leading 00 11 is dropped, while the lone trailing FE is kept as a possible half of the
    // next preamble.
    const std::vector<CIVFrame> first = parser.append(streamHex("00 11 FE FE E0 88 04 01 FD FE"));
    EXPECT_EQ(first, (std::vector<CIVFrame>{{0xE0, 0x88, 0x04, {0x01}}}));
    EXPECT_EQ(parser.buffer(), CIVBytes{0xFE});
    EXPECT_EQ(parser.append(streamHex("FE E0 88 04 03 FD")),
              (std::vector<CIVFrame>{{0xE0, 0x88, 0x04, {0x03}}}));
}

TEST(CIVStreamParser, SecondPreambleResyncsPastACutOffFrame)
{
    CIVStreamParser parser;
    // The first frame has no FD before the next FE FE, so it is discarded and only the second
    // comes out.
    EXPECT_EQ(parser.append(streamHex("FE FE E0 88 03 00 40 FE FE E0 88 04 01 FD")),
              (std::vector<CIVFrame>{{0xE0, 0x88, 0x04, {0x01}}}));

    // The same cut, arriving in two reads.
    CIVStreamParser split;
    EXPECT_TRUE(split.append(streamHex("FE FE E0 88 03 00 40")).empty());
    EXPECT_EQ(split.append(streamHex("FE FE E0 88 04 01 FD")),
              (std::vector<CIVFrame>{{0xE0, 0x88, 0x04, {0x01}}}));
}

TEST(CIVStreamParser, EndByteInAddressPositionsDoesNotEndAFrame)
{
    CIVStreamParser parser;
    // The end byte is looked for only after the two addresses and the command. An FD in the
    // destination position is kept as an address, and in the second call FD is the command with an
    // empty payload.
    EXPECT_EQ(parser.append(streamHex("FE FE FD E0 1D 19 FD")),
              (std::vector<CIVFrame>{{0xFD, 0xE0, 0x1D, {0x19}}}));
    EXPECT_EQ(parser.append(streamHex("FE FE E0 88 FD FD")), (std::vector<CIVFrame>{{0xE0, 0x88, 0xFD, {}}}));
}

TEST(CIVStreamParser, SeveralFramesInOneReadComeInStreamOrder)
{
    CIVStreamParser parser;
    const auto frames =
        parser.append(streamHex("FE FE 88 E0 03 FD FE FE E0 88 03 00 40 07 14 00 FD FE FE E0"));
    EXPECT_EQ(frames, (std::vector<CIVFrame>{{0x88, 0xE0, 0x03, {}}, kFrequencyReply}));
    EXPECT_EQ(parser.buffer(), streamHex("FE FE E0"));
}

TEST(CIVStreamParser, OverlongFramesAreDropped)
{
    // End byte at index 127: the frame is exactly 128 bytes and is kept.
    CIVBytes longest = streamHex("FE FE E0 88 15");
    // 127 bytes, then the FD at index 127, make 128 bytes in all; the payload is 128 minus 6
    // framing bytes = 122.
    longest.resize(127, 0x01);
    longest.push_back(0xFD);
    CIVStreamParser parser;
    const auto kept = parser.append(longest);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].payload.size(), 122u);

    // End byte at index 128: dropped without a frame, and the stream goes on.
    CIVBytes tooLong = streamHex("FE FE E0 88 15");
    // One byte longer: the FD sits at index 128 and the 129-byte frame yields nothing.
    tooLong.resize(128, 0x01);
    tooLong.push_back(0xFD);
    EXPECT_TRUE(parser.append(tooLong).empty());
    EXPECT_EQ(parser.append(streamHex("FE FE E0 88 04 01 FD")).size(), 1u);
}

TEST(CIVStreamParser, StalePreambleIsDroppedOnceTheBufferPassesTheLimit)
{
    CIVStreamParser parser;
    CIVBytes stale = streamHex("FE FE E0 88 15");
    // A preamble with no end byte fills the buffer to exactly 128 bytes, which is still kept.
    stale.resize(128, 0x01);
    EXPECT_TRUE(parser.append(stale).empty());
    EXPECT_EQ(parser.buffer().size(), 128u);
    // The 129th byte pushes the stale preamble out; nothing without a preamble is kept.
    EXPECT_TRUE(parser.append({0x01}).empty());
    EXPECT_TRUE(parser.buffer().empty());
    // After the drop, bytes with no preamble, even ending in FD, produce no frame.
    EXPECT_TRUE(parser.append(streamHex("01 02 FD")).empty());
    EXPECT_EQ(parser.append(streamHex("FE FE E0 88 04 01 FD")).size(), 1u);
}

} // namespace
} // namespace velmo
