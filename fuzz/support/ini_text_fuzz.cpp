// The INI text codec: any bytes parse, and what was read writes back to the same values and kept forms, in
// a text that is stable once written.
#include "fuzz_check.h"

#include "support/ini_text.h"

using namespace velmo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const IniText::Reading reading = IniText::parse(fuzz::bytes(data, size));
    const QByteArray written = IniText::write(reading.values, reading.kept);
    const IniText::Reading again = IniText::parse(written);
    VELMO_FUZZ_CHECK(again.wellFormed);
    VELMO_FUZZ_CHECK(again.values == reading.values);
    VELMO_FUZZ_CHECK(again.kept == reading.kept);
    VELMO_FUZZ_CHECK(IniText::write(again.values, again.kept) == written);
    return 0;
}
