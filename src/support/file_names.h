#pragma once
// Header-only and without Qt: the engine names its reports with it.

#include "support/utf8_bytes.h"

#include <cstddef>
#include <string>

namespace velmo
{

// The longest file name, in bytes, that the usual file systems take.
inline constexpr std::size_t maximumFileNameBytes = 255;

namespace file_name_parts
{
inline char32_t codePointAt(const std::string& text, std::size_t at)
{
    const auto first = static_cast<unsigned char>(text[at]);
    const int length = utf8SequenceLength(text[at]);
    char32_t code = length == 1 ? first : first & (0x7f >> length);
    for (int i = 1; i < length && at + i < text.size(); ++i)
        code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3f);
    return code;
}

inline std::size_t previousCharacter(const std::string& text, std::size_t at)
{
    do
        --at;
    while (at > 0 && utf8ContinuationByte(text[at]));
    return at;
}

// Marks, joiners, variation selectors, skin tones and tags: each belongs with the character before it.
inline bool extendsPrevious(char32_t c)
{
    return (c >= 0x0300 && c <= 0x036f) || (c >= 0x1ab0 && c <= 0x1aff) || (c >= 0x1dc0 && c <= 0x1dff) ||
           (c >= 0x20d0 && c <= 0x20ff) || (c >= 0xfe00 && c <= 0xfe0f) || (c >= 0xfe20 && c <= 0xfe2f) ||
           c == 0x200c || c == 0x200d || (c >= 0x1f3fb && c <= 0x1f3ff) || (c >= 0xe0020 && c <= 0xe007f) ||
           (c >= 0xe0100 && c <= 0xe01ef);
}

inline bool regionalIndicator(char32_t c)
{
    return c >= 0x1f1e6 && c <= 0x1f1ff;
}

// The last place at or before `at` (a character's start) that splits no user-perceived character, for the
// marks above, emoji joined by a zero-width joiner and flags (pairs of regional indicators); 0 when there is
// none.
inline std::size_t characterBoundary(const std::string& text, std::size_t at)
{
    while (at > 0) {
        const char32_t next = codePointAt(text, at);
        const std::size_t before = previousCharacter(text, at);
        const char32_t previous = codePointAt(text, before);
        if (extendsPrevious(next) || previous == 0x200d) {
            at = before;
            continue;
        }
        if (regionalIndicator(next) && regionalIndicator(previous)) {
            std::size_t indicators = 0;
            for (std::size_t i = at;
                 i > 0 && regionalIndicator(codePointAt(text, previousCharacter(text, i)));
                 i = previousCharacter(text, i))
                ++indicators;
            if (indicators % 2 == 1)
                at = before;
        }
        return at;
    }
    return 0;
}
} // namespace file_name_parts

// `name` (UTF-8) as it is when it has at most `maximumBytes` bytes; otherwise cut just before its extension
// (from its last ".") to fit, never inside a character and, where that leaves something, not inside a
// user-perceived one either.
inline std::string fittedFileName(const std::string& name, std::size_t maximumBytes = maximumFileNameBytes)
{
    using namespace file_name_parts;
    if (name.size() <= maximumBytes)
        return name;
    const std::size_t dot = name.rfind('.');
    const bool extension = dot != std::string::npos && dot > 0 && name.size() - dot < maximumBytes;
    const std::string ending = extension ? name.substr(dot) : std::string();
    const std::string stem = name.substr(0, extension ? dot : name.size());
    std::size_t cut = maximumBytes - ending.size(); // stem is longer
    while (cut > 0 && utf8ContinuationByte(stem[cut]))
        --cut;
    if (const std::size_t whole = characterBoundary(stem, cut); whole > 0)
        cut = whole;
    return stem.substr(0, cut) + ending;
}

} // namespace velmo
