// The CI-V value readers: whatever a reader accepts, the writer gives back, and encode then decode is the
// identity.
#include "fuzz_check.h"

#include "cat/civ_codec.h"
#include "radio/frequency_text.h"

using namespace velmo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CIVBytes payload(data, data + size);
    // A decoded frequency must lie within the displayable range and survive a round trip through
    // bytes, though the bytes need not match the payload.
    if (const auto hertz = CIVCodec::frequency(payload)) {
        VELMO_FUZZ_CHECK(*hertz >= 0 && *hertz <= FrequencyText::maximumHertz);
        const auto again = CIVCodec::frequencyBytes(*hertz);
        VELMO_FUZZ_CHECK(again && CIVCodec::frequency(*again) == hertz);
    }
    if (size >= 8) {
        // The first eight bytes are taken as an int64 in host byte order, so negative and
        // oversized values reach the writer; anything it accepts must decode back to that value.
        std::int64_t raw = 0;
        std::memcpy(&raw, data, sizeof raw);
        if (const auto bytes = CIVCodec::frequencyBytes(raw))
            VELMO_FUZZ_CHECK(CIVCodec::frequency(*bytes) == raw);
    }
    if (size >= 1) {
        // The first byte is passed as the second argument and the remaining bytes as the payload;
        // any value read must fit in one byte.
        if (const auto meter = CIVCodec::meterValue(CIVBytes(data + 1, data + size), data[0]))
            VELMO_FUZZ_CHECK(*meter >= 0 && *meter <= 255);
        (void)CIVCodec::transmitStatusCode(payload);
        (void)CIVCodec::modeName(data[0]);
    }

    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto parsed = CIVCodec::parseHex(text)) {
        const QString written = CIVCodec::hexText(*parsed);
        VELMO_FUZZ_CHECK(CIVCodec::parseHex(written) == parsed);
    }
    if (const auto hertz = CIVCodec::hertz(text))
        VELMO_FUZZ_CHECK(*hertz >= 0 && *hertz <= FrequencyText::maximumHertz);
    if (const auto number = CIVCodec::parseHexByteNumber(text)) {
        // The number is rewritten in lower-case hex with no prefix, and that text must parse back
        // to the same number.
        const QString written = QString::number(*number, 16);
        VELMO_FUZZ_CHECK(CIVCodec::parseHexByteNumber(written) == number);
    }
    return 0;
}
