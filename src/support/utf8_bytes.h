#pragma once
// UTF-8 by its bytes, header-only and without Qt, for code that cuts or checks byte sequences.

namespace velmo
{

// A continuation byte is 10xxxxxx; every other byte starts a character.
inline bool utf8ContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

// The bytes of the character a lead byte starts (1 for anything else).
inline int utf8SequenceLength(char lead)
{
    const auto first = static_cast<unsigned char>(lead);
    return first >= 0xf0 ? 4 : first >= 0xe0 ? 3 : first >= 0xc0 ? 2 : 1;
}

} // namespace velmo
