// The 77-bit message unpacker and the FT4 channel-bit entry over arbitrary bit strings.
#include "fuzz_check.h"

#include "ft8/codec/ft8_message_unpacker.h"

#include <string>

using namespace velmo;

namespace
{

// The properties every result must hold, whichever of the three entry points produced it.
void checkResult(const FT8MessageUnpackResult& result)
{
    VELMO_FUZZ_CHECK(result.i3 >= 0 && result.i3 <= 7);
    // The n3 field is present exactly when i3 is zero, so any other type carries no n3.
    VELMO_FUZZ_CHECK(result.n3.has_value() == (result.i3 == 0));
    const bool failure = result.status == FT8MessageUnpackStatus::unsupportedType ||
                         result.status == FT8MessageUnpackStatus::unsupportedFields ||
                         result.status == FT8MessageUnpackStatus::invalidPayload;
    // Text is present exactly when the status is none of the three failures. For example,
    // unsupportedType brings no text, while any other status must bring some.
    VELMO_FUZZ_CHECK(result.text.has_value() != failure);
    if (result.text) {
        // Only printable ASCII, 0x20 through 0x7E, may appear in the decoded text.
        for (const char c : *result.text)
            VELMO_FUZZ_CHECK(c >= 0x20 && c < 0x7F);
    }
    VELMO_FUZZ_CHECK(!reportCode(result.status).empty());
    VELMO_FUZZ_CHECK(!result.typeLabel().empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Each input byte gives one bit, so the fuzzer can also offer characters other than '0' and '1'.
    std::string bits;
    for (std::size_t i = 0; i < size; ++i)
        bits.push_back((data[i] & 0xFE) == 0 ? char('0' + data[i]) : char(data[i]));

    // The substr call takes at most 77 characters, so a shorter input leaves a shorter payload.
    std::string payload = bits.substr(0, 77);
    if (const auto result = FT8MessageUnpacker::unpackValidatedPayload(payload)) {
        checkResult(*result);
        // A second call on the same payload must return an equal result, so unpacking depends on
        // nothing but the payload.
        VELMO_FUZZ_CHECK(FT8MessageUnpacker::unpackValidatedPayload(payload) == result);
    } else {
        // A refusal is allowed only when the payload is not exactly 77 characters of '0' and '1'.
        VELMO_FUZZ_CHECK(payload.size() != 77 || payload.find_first_not_of("01") != std::string::npos);
    }
    if (const auto result = FT8MessageUnpacker::unpack(bits))
        checkResult(*result);
    if (const auto result = FT4MessageUnpacker::unpack(bits))
        checkResult(*result);
    return 0;
}
