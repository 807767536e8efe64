#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace velmo
{

// How backspace and form feed are written: the report uses the short escapes, the stored logbook the
// \u form its checksums were taken over.
enum class JsonControlEscapes { Short, Unicode };

namespace json_escape_detail
{
// True for the bytes written with an escape: control characters, quotation mark, backslash and solidus.
inline constexpr std::array<bool, 256> needsEscape = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[c] = true;
    table['"'] = table['\\'] = table['/'] = true;
    return table;
}();
} // namespace json_escape_detail

// Appends UTF-8 `text` as a quoted JSON string, "/" escaped as "\/". Runs of bytes that need no escape are
// copied whole. Plain C++ so the engine can use it; `Out` is any byte buffer with `+=` for a char and a C
// string and `append(pointer, count)` (std::string, QByteArray).
template <class Out> void appendJsonString(Out& out, std::string_view text, JsonControlEscapes controls)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const char* run = text.data();
    const char* const end = text.data() + text.size();
    for (const char* p = run; p != end; ++p) {
        const auto u = static_cast<unsigned char>(*p);
        if (!json_escape_detail::needsEscape[u])
            continue;
        if (p != run)
            out.append(run, static_cast<decltype(out.size())>(p - run));
        run = p + 1;
        switch (*p) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '/':
            out += "\\/";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (controls == JsonControlEscapes::Short && *p == '\b') {
                out += "\\b";
            } else if (controls == JsonControlEscapes::Short && *p == '\f') {
                out += "\\f";
            } else {
                out += "\\u00";
                out += hex[u >> 4];
                out += hex[u & 0xf];
            }
        }
    }
    if (run != end)
        out.append(run, static_cast<decltype(out.size())>(end - run));
    out += '"';
}

} // namespace velmo
