#pragma once

#include <string_view>

namespace velmo
{

// How backspace and form feed are written: the report uses the short escapes, the stored logbook the
// \u form its checksums were taken over.
enum class JsonControlEscapes { Short, Unicode };

// Appends UTF-8 `text` as a quoted JSON string, "/" escaped as "\/". Plain C++ so the engine can use it;
// `Out` is any byte buffer with `+=` for a char and a C string (std::string, QByteArray).
template <class Out> void appendJsonString(Out& out, std::string_view text, JsonControlEscapes controls)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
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
            if (controls == JsonControlEscapes::Short && c == '\b') {
                out += "\\b";
            } else if (controls == JsonControlEscapes::Short && c == '\f') {
                out += "\\f";
            } else if (u < 0x20) {
                out += "\\u00";
                out += hex[u >> 4];
                out += hex[u & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

} // namespace velmo
