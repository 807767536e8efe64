/*
 * Writes and reads the JSON of decode reports through one Value tree. write walks a Value
 * recursively and puts each array element and object member on its own line, indented two spaces
 * per level, with keys in the map's sorted order. Parser is a recursive-descent reader over a
 * string_view that tracks a byte position and puts that position in its failure message. It
 * refuses trailing text, excess nesting, malformed escapes and numbers out of range. The require
 * functions then give typed access to a parsed object and throw Failure naming the key.
 */
#include "ft8/report/report_json.h"

#include "support/json_string_escape.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace velmo::reportjson
{

namespace
{

// Every text value and every key goes through appendJsonString, so both get the same escaping.
void writeString(std::string& out, std::string_view text)
{
    appendJsonString(out, text, JsonControlEscapes::Short);
}

void writeReal(std::string& out, double number)
{
    if (!std::isfinite(number))
        throw Failure("The report holds a number that JSON cannot represent.");
    // Shortest text that reads back to the same double; integral values come out without a fraction.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, result.ptr);
}

// Starts a new line indented two spaces per depth level, so depth 2 gives four spaces.
void newline(std::string& out, int depth)
{
    out += '\n';
    out.append(static_cast<size_t>(depth) * 2, ' ');
}

// Containers are written recursively, with depth+1 for their children. An empty array or object
// comes out as "[]" or "{}" with no line break inside.
void write(std::string& out, const Value& value, int depth)
{
    if (std::holds_alternative<std::nullptr_t>(value.data)) {
        out += "null";
    } else if (const bool* b = std::get_if<bool>(&value.data)) {
        out += *b ? "true" : "false";
    } else if (const std::int64_t* i = std::get_if<std::int64_t>(&value.data)) {
        out += std::to_string(*i);
    } else if (const double* d = std::get_if<double>(&value.data)) {
        writeReal(out, *d);
    } else if (const std::string* s = std::get_if<std::string>(&value.data)) {
        writeString(out, *s);
    } else if (const auto* array = std::get_if<std::shared_ptr<Array>>(&value.data)) {
        out += '[';
        bool first = true;
        for (const Value& element : **array) {
            if (!first)
                out += ',';
            first = false;
            newline(out, depth + 1);
            write(out, element, depth + 1);
        }
        if (!(*array)->empty())
            newline(out, depth);
        out += ']';
    } else if (const auto* object = std::get_if<std::shared_ptr<Object>>(&value.data)) {
        out += '{';
        bool first = true;
        // Members come out in std::map key order, which is the byte order of the keys.
        for (const auto& [key, member] : **object) {
            if (!first)
                out += ',';
            first = false;
            newline(out, depth + 1);
            writeString(out, key);
            out += " : ";
            write(out, member, depth + 1);
        }
        if (!(*object)->empty())
            newline(out, depth);
        out += '}';
    }
}

class Parser
{
  public:
    explicit Parser(std::string_view text) : text_(text) {}

    // Parses one value and then allows only whitespace after it. For example, "{} x" fails at byte
    // 3.
    Value document()
    {
        Value value = parseValue(0);
        skipSpace();
        if (pos_ != text_.size())
            fail("unexpected text after the document");
        return value;
    }

  private:
    // parseValue refuses any depth above this, so at most 64 levels of arrays and objects can nest
    // under the top value. This keeps the recursion bounded.
    static constexpr int maximumDepth = 64;

    [[noreturn]] void fail(const std::string& what) const
    {
        throw Failure("The report is not valid JSON: " + what + " at byte " + std::to_string(pos_) + ".");
    }

    // Only the four JSON whitespace bytes are skipped.
    void skipSpace()
    {
        while (pos_ < text_.size() &&
               (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' || text_[pos_] == '\t'))
            ++pos_;
    }

    // Advances only on an exact match. substr clips at the end of the text, so a short tail simply
    // fails to match.
    bool consume(std::string_view word)
    {
        if (text_.substr(pos_, word.size()) != word)
            return false;
        pos_ += word.size();
        return true;
    }

    // Chooses the kind of value by the first byte after whitespace. Anything that is not a
    // container, a string or a literal goes to parseNumber, which reports stray text as a bad
    // number.
    Value parseValue(int depth)
    {
        if (depth > maximumDepth)
            fail("nesting too deep");
        skipSpace();
        if (pos_ >= text_.size())
            fail("unexpected end");
        const char c = text_[pos_];
        if (c == '{')
            return parseObject(depth);
        if (c == '[')
            return parseArray(depth);
        if (c == '"')
            return Value(parseString());
        if (consume("true"))
            return Value(true);
        if (consume("false"))
            return Value(false);
        if (consume("null"))
            return Value();
        return parseNumber();
    }

    // Called with pos_ on '{'. A repeated key keeps the last value, because insert_or_assign
    // replaces the earlier one. A trailing comma fails, because a key must follow every comma.
    Value parseObject(int depth)
    {
        ++pos_;
        Object object;
        skipSpace();
        if (consume("}"))
            return Value(std::move(object));
        while (true) {
            skipSpace();
            if (pos_ >= text_.size() || text_[pos_] != '"')
                fail("expected a key");
            std::string key = parseString();
            skipSpace();
            if (!consume(":"))
                fail("expected ':'");
            object.insert_or_assign(std::move(key), parseValue(depth + 1));
            skipSpace();
            if (consume("}"))
                return Value(std::move(object));
            if (!consume(","))
                fail("expected ',' or '}'");
        }
    }

    // Called with pos_ on '['. Each element is parsed one level deeper, and an element must follow
    // every comma.
    Value parseArray(int depth)
    {
        ++pos_;
        Array array;
        skipSpace();
        if (consume("]"))
            return Value(std::move(array));
        while (true) {
            array.push_back(parseValue(depth + 1));
            skipSpace();
            if (consume("]"))
                return Value(std::move(array));
            if (!consume(","))
                fail("expected ',' or ']'");
        }
    }

    // Reads exactly four hexadecimal digits. The pointer check refuses fewer: "12g4" stops at 'g'
    // and fails.
    unsigned hex4()
    {
        if (pos_ + 4 > text_.size())
            fail("short \\u escape");
        unsigned value = 0;
        const auto result = std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, value, 16);
        if (result.ptr != text_.data() + pos_ + 4)
            fail("bad \\u escape");
        pos_ += 4;
        return value;
    }

    // Encodes a code point as one to four UTF-8 bytes. For example, 0xE9 becomes C3 A9 and 0x20AC
    // becomes E2 82 AC.
    static void appendUTF8(std::string& out, unsigned code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // Called with pos_ on the opening quote; returns the unescaped bytes. Bytes of 0x80 and above
    // are copied as they stand, so the text is not checked as UTF-8.
    std::string parseString()
    {
        ++pos_;
        std::string out;
        while (true) {
            if (pos_ >= text_.size())
                fail("unterminated text");
            const char c = text_[pos_++];
            if (c == '"')
                return out;
            // JSON text must escape raw bytes below 0x20, so they are refused here.
            if (static_cast<unsigned char>(c) < 0x20)
                fail("control character in text");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= text_.size())
                fail("unterminated escape");
            const char e = text_[pos_++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned code = hex4();
                if (code >= 0xD800 && code < 0xDC00) {
                    if (!consume("\\u"))
                        fail("lone surrogate");
                    const unsigned low = hex4();
                    if (low < 0xDC00 || low >= 0xE000)
                        fail("lone surrogate");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code < 0xE000) {
                    fail("lone surrogate");
                }
                appendUTF8(out, code);
                break;
            }
            default:
                fail("bad escape");
            }
        }
    }

    // Follows the JSON number grammar: an optional minus, an integer part with no leading zeros
    // ("0" passes, "01" fails), an optional fraction and an optional signed exponent. The integer
    // part, the fraction and the exponent each need at least one digit.
    Value parseNumber()
    {
        const size_t start = pos_;
        auto digits = [&] {
            const size_t from = pos_;
            while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9')
                ++pos_;
            return pos_ - from;
        };
        consume("-");
        const size_t firstDigit = pos_;
        const size_t intDigits = digits();
        if (intDigits == 0 || (intDigits > 1 && text_[firstDigit] == '0'))
            fail("bad number");
        bool integral = true;
        if (consume(".")) {
            integral = false;
            if (digits() == 0)
                fail("bad number");
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            integral = false;
            ++pos_;
            if (!consume("+"))
                consume("-");
            if (digits() == 0)
                fail("bad number");
        }
        const char* first = text_.data() + start;
        const char* last = text_.data() + pos_;
        // A number with neither a fraction nor an exponent becomes an int64 when it fits. One that
        // overflows, such as 9223372036854775808, falls through and is kept as a double.
        if (integral) {
            std::int64_t value = 0;
            const auto result = std::from_chars(first, last, value);
            if (result.ec == std::errc() && result.ptr == last)
                return Value(value);
        }
        double value = 0;
        const auto result = std::from_chars(first, last, value);
        // A value that overflows to infinity, such as 1e400, is refused.
        if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value))
            fail("number out of range");
        return Value(value);
    }

    std::string_view text_;
    size_t pos_ = 0;
};

// Shared by the require functions, so every missing key gives the same message.
const Value& require(const Object& object, const std::string& key)
{
    const Value* value = find(object, key);
    if (!value)
        throw Failure("The report is missing the key \"" + key + "\".");
    return *value;
}

[[noreturn]] void wrongType(const std::string& key, std::string_view expected)
{
    throw Failure("The report's key \"" + key + "\" does not hold " + std::string(expected) + ".");
}

} // namespace

std::string writePretty(const Value& value)
{
    std::string out;
    write(out, value, 0);
    return out;
}

Value parse(std::string_view text)
{
    return Parser(text).document();
}

// The returned pointer is valid only while the object lives.
const Value* find(const Object& object, const std::string& key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &it->second;
}

// Only a JSON object passes. The returned reference points into the Value's shared storage.
const Object& requireObject(const Value& value, std::string_view what)
{
    const auto* object = std::get_if<std::shared_ptr<Object>>(&value.data);
    if (!object)
        throw Failure("The report's " + std::string(what) + " is not a JSON object.");
    return **object;
}

const Array& requireArray(const Object& object, const std::string& key)
{
    const auto* array = std::get_if<std::shared_ptr<Array>>(&require(object, key).data);
    if (!array)
        wrongType(key, "a list");
    return **array;
}

std::string requireString(const Object& object, const std::string& key)
{
    const auto* text = std::get_if<std::string>(&require(object, key).data);
    if (!text)
        wrongType(key, "text");
    return *text;
}

// Accepts an int64, or a double with no fraction whose size is below 2^53, the range where every
// whole number is exact. So 3.0 gives 3 and 3.5 is refused.
std::int64_t requireInteger(const Object& object, const std::string& key)
{
    const Value& value = require(object, key);
    if (const auto* i = std::get_if<std::int64_t>(&value.data))
        return *i;
    // A real with an integral value, as another writer may put it, still names a whole count.
    if (const auto* d = std::get_if<double>(&value.data);
        d && *d == std::trunc(*d) && std::fabs(*d) < 9007199254740992.0)
        return static_cast<std::int64_t>(*d);
    wrongType(key, "a whole number");
}

// Accepts a double, or an integer converted to double, so a count written as 5 still reads as 5.0.
double requireReal(const Object& object, const std::string& key)
{
    const Value& value = require(object, key);
    if (const auto* d = std::get_if<double>(&value.data))
        return *d;
    if (const auto* i = std::get_if<std::int64_t>(&value.data))
        return static_cast<double>(*i);
    wrongType(key, "a number");
}

bool requireBool(const Object& object, const std::string& key)
{
    const auto* b = std::get_if<bool>(&require(object, key).data);
    if (!b)
        wrongType(key, "true or false");
    return *b;
}

} // namespace velmo::reportjson
