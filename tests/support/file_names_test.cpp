#include "support/file_names.h"

#include <gtest/gtest.h>

namespace velmo
{
namespace
{

// A name over the limit loses the end of its part before the extension: never half a character, nor a mark,
// joiner, skin tone or half a flag that belongs to the character before.
TEST(FittedFileName, CutsBeforeTheExtensionOnAWholeCharacter)
{
    const std::string a(1, 'a');
    auto as = [](std::size_t count) { return std::string(count, 'a'); };
    const std::string e = "\xc3\xa9";                                          // é, 2 bytes
    const std::string accent = "e\xcc\x81";                                    // e + combining acute, 3 bytes
    const std::string family = "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9"; // man, joiner, woman: 11 bytes
    const std::string thumb = "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd"; // thumbs up, skin tone: 8 bytes
    const std::string flag = "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa";  // DE: 8 bytes
    std::string marks;                                            // one character of 601 bytes
    for (int i = 0; i < 300; ++i)
        marks += "\xcc\x81";
    const struct {
        const char* name;
        std::string in;
        std::string out;
    } cases[] = {
        {"shorter", as(245) + ".json", as(245) + ".json"},
        {"exactly 255 bytes", as(250) + ".json", as(250) + ".json"},
        {"ASCII", as(300) + ".json", as(250) + ".json"},
        {"two-byte character across the cut", as(249) + e + "b.json", as(249) + ".json"},
        {"accent after the cut", as(248) + accent + "b.json", as(248) + ".json"},
        {"accent that fits", as(247) + accent + "b.json", as(247) + accent + ".json"},
        {"joined emoji across the cut", as(245) + family + ".json", as(245) + ".json"},
        {"skin tone across the cut", as(244) + thumb + ".json", as(244) + ".json"},
        {"flag across the cut", as(244) + flag + flag + ".json", as(244) + ".json"},
        {"second flag across the cut", as(236) + flag + flag + "b.json", as(236) + flag + ".json"},
        {"cut between two flags", as(240) + flag + flag + "b.json", as(240) + flag + ".json"},
        {"one character longer than the room", a + marks + ".json", a + marks.substr(0, 248) + ".json"},
        {"no extension", as(300), as(255)},
        {"a dot only first", "." + as(300), "." + as(254)},
        {"an extension as long as the limit", "a." + std::string(300, 'x'), "a." + std::string(253, 'x')},
    };
    for (const auto& c : cases) {
        const std::string fitted = fittedFileName(c.in);
        EXPECT_EQ(fitted, c.out) << c.name;
        EXPECT_LE(fitted.size(), maximumFileNameBytes) << c.name;
    }
}

} // namespace
} // namespace velmo
