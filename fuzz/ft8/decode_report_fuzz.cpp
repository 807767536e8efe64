// The decode report reader: a report it accepts encodes and decodes to the same value.
#include "fuzz_check.h"

#include "ft8/report/digital_decode_report.h"

#include <string_view>

using namespace velmo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    DigitalDecodeReport report;
    try {
        report = DigitalDecodeReport::decode(text);
    } catch (const DigitalDecodeReportFailure&) {
        return 0;
    }
    std::vector<std::uint8_t> encoded;
    try {
        encoded = report.encodedData();
    } catch (const DigitalDecodeReportFailure&) {
        // Only a real that is not finite cannot be written.
        return 0;
    }
    const std::string_view written(reinterpret_cast<const char*>(encoded.data()), encoded.size());
    const DigitalDecodeReport again = DigitalDecodeReport::decode(written);
    VELMO_FUZZ_CHECK(again == report);
    const std::vector<std::uint8_t> rewritten = again.encodedData();
    VELMO_FUZZ_CHECK(rewritten == encoded);
    return 0;
}
