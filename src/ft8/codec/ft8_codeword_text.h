#pragma once

#include <string_view>

namespace velmo
{

// Codeword strings: one character per bit, "0", "1", or "?" for a bit of an unmeasured symbol.
inline bool isCodewordText(std::string_view text, size_t length)
{
    if (text.size() != length)
        return false;
    for (char c : text)
        if (c != '0' && c != '1' && c != '?')
            return false;
    return true;
}

inline bool isBitText(std::string_view text, size_t length)
{
    if (text.size() != length)
        return false;
    for (char c : text)
        if (c != '0' && c != '1')
            return false;
    return true;
}

} // namespace velmo
