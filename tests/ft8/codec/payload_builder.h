#pragma once

#include <cstdint>
#include <string>

namespace velmo::test
{

// Small packers for building message payloads by hand in tests.

inline std::string bits(std::uint64_t value, int count)
{
    std::string text(count, '0');
    for (int i = count - 1; i >= 0; --i, value >>= 1)
        text[i] = (value & 1) ? '1' : '0';
    return text;
}

inline int indexIn(const std::string& alphabet, char c)
{
    return static_cast<int>(alphabet.find(c));
}

// 28-bit value of a standard callsign such as "K1ABC" or "2E0ABC".
inline std::uint32_t standardCallValue(const std::string& call)
{
    std::string six = (call.size() > 2 && call[2] >= '0' && call[2] <= '9') ? call : " " + call;
    six.resize(6, ' ');
    const std::string first = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::string second = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::string suffix = " ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::uint32_t n = indexIn(first, six[0]);
    n = n * 36 + indexIn(second, six[1]);
    n = n * 10 + (six[2] - '0');
    for (int i = 3; i < 6; ++i)
        n = n * 27 + indexIn(suffix, six[i]);
    return 6257896 + n;
}

// i3 = 1 or 2: two calls with suffix flags, the R flag and the 15-bit field.
inline std::string standardPayload(std::uint32_t call1, std::uint32_t call2, int g15, bool r = false,
                                   int i3 = 1, bool suffix1 = false, bool suffix2 = false)
{
    return bits(call1, 28) + bits(suffix1, 1) + bits(call2, 28) + bits(suffix2, 1) + bits(r, 1) +
           bits(g15, 15) + bits(i3, 3);
}

// Base-38 value of a call of at most 11 characters, as the full call of an i3 = 4 message carries it.
inline std::uint64_t nonstandardCallValue(const std::string& call)
{
    const std::string alphabet = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ/";
    std::uint64_t n = 0;
    for (char c : call)
        n = n * 38 + indexIn(alphabet, c);
    return n;
}

inline std::string nonstandardPayload(int hash12, std::uint64_t call58, bool callFirst, int ack, bool cq)
{
    return bits(hash12, 12) + bits(call58, 58) + bits(callFirst, 1) + bits(ack, 2) + bits(cq, 1) + bits(4, 3);
}

inline std::string rttyPayload(bool tu, std::uint32_t call1, std::uint32_t call2, bool r, int report,
                               int exchange)
{
    return bits(tu, 1) + bits(call1, 28) + bits(call2, 28) + bits(r, 1) + bits(report, 3) +
           bits(exchange, 13) + bits(3, 3);
}

// i3 = 0: the 71-bit field given as text of "0"/"1", then n3.
inline std::string typeZeroPayload(const std::string& bits71, int n3)
{
    return bits71 + bits(n3, 3) + "000";
}

// The 71-bit free-text field of up to 13 characters, right-aligned.
inline std::string freeTextBits(const std::string& text)
{
    const std::string alphabet = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ+-./?";
    std::string padded = std::string(13 - text.size(), ' ') + text;
    unsigned __int128 n = 0;
    for (char c : padded)
        n = n * 42 + indexIn(alphabet, c);
    std::string out(71, '0');
    for (int i = 70; i >= 0; --i, n >>= 1)
        out[i] = (n & 1) ? '1' : '0';
    return out;
}

} // namespace velmo::test
