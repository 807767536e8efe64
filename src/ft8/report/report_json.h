#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The JSON of decode reports, kept in the engine so it needs no Qt: canonical pretty-printed output
// (sorted keys, two-space indent, "key" : value, "/" written "\/") and a strict reader for it.
namespace velmo::reportjson
{

struct Value;
using Object = std::map<std::string, Value>; // byte order of the keys is the sorted order written
using Array = std::vector<Value>;

struct Value {
    // An integer is kept apart from a real so counts are written without a fraction.
    std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, std::shared_ptr<Array>,
                 std::shared_ptr<Object>>
        data = nullptr;

    Value() = default;
    Value(bool v) : data(v) {}
    Value(int v) : data(std::int64_t{v}) {}
    Value(std::int64_t v) : data(v) {}
    Value(double v) : data(v) {}
    Value(std::string v) : data(std::move(v)) {}
    Value(const char* v) : data(std::string(v)) {}
    Value(Array v) : data(std::make_shared<Array>(std::move(v))) {}
    Value(Object v) : data(std::make_shared<Object>(std::move(v))) {}
};

// Why a document could not be written or read; what() is a readable sentence.
class Failure : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// Throws Failure for a real that is not finite, which JSON cannot hold.
std::string writePretty(const Value& value);

// Throws Failure for anything that is not one complete JSON document.
Value parse(std::string_view text);

// Typed access for decoding; each throws Failure naming the key when it is missing or of another type.
const Value* find(const Object& object, const std::string& key);
const Object& requireObject(const Value& value, std::string_view what);
const Array& requireArray(const Object& object, const std::string& key);
std::string requireString(const Object& object, const std::string& key);
std::int64_t requireInteger(const Object& object, const std::string& key);
double requireReal(const Object& object, const std::string& key);
bool requireBool(const Object& object, const std::string& key);

} // namespace velmo::reportjson
