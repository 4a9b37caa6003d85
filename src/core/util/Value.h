#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ondrelle {

/// A property-list value tree: null, boolean, integer, real, string, data, array or dictionary.
/// Settings, resources, archives and notification payloads are all made of these.
class Value {
public:
    using Data = std::vector<std::uint8_t>;
    using Array = std::vector<Value>;
    using Dict = std::map<std::string, Value, std::less<>>;
    enum class Type { Null, Bool, Integer, Real, String, Data, Array, Dict };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b)
        : v_(b) {}
    Value(int i)
        : v_(static_cast<std::int64_t>(i)) {}
    Value(unsigned i)
        : v_(static_cast<std::int64_t>(i)) {}
    Value(long i)
        : v_(static_cast<std::int64_t>(i)) {}
    Value(long long i)
        : v_(static_cast<std::int64_t>(i)) {}
    Value(unsigned long i)
        : v_(static_cast<std::int64_t>(i)) {}
    Value(unsigned long long i)
        : v_(static_cast<std::int64_t>(i)) {}
    Value(double d)
        : v_(d) {}
    Value(float f)
        : v_(static_cast<double>(f)) {}
    Value(const char* s)
        : v_(std::string(s)) {}
    Value(std::string s)
        : v_(std::move(s)) {}
    Value(std::string_view s)
        : v_(std::string(s)) {}
    Value(Data d)
        : v_(std::move(d)) {}
    Value(Array a)
        : v_(std::move(a)) {}
    Value(Dict d)
        : v_(std::move(d)) {}

    [[nodiscard]] Type type() const { return static_cast<Type>(v_.index()); }
    [[nodiscard]] bool isNull() const { return type() == Type::Null; }
    [[nodiscard]] bool isBool() const { return type() == Type::Bool; }
    [[nodiscard]] bool isInteger() const { return type() == Type::Integer; }
    [[nodiscard]] bool isReal() const { return type() == Type::Real; }
    [[nodiscard]] bool isNumber() const { return isBool() || isInteger() || isReal(); }
    [[nodiscard]] bool isString() const { return type() == Type::String; }
    [[nodiscard]] bool isData() const { return type() == Type::Data; }
    [[nodiscard]] bool isArray() const { return type() == Type::Array; }
    [[nodiscard]] bool isDict() const { return type() == Type::Dict; }

    /// Lenient conversions, as the settings store reads them: numbers convert among themselves,
    /// a string converts by its leading number or its "YES"/"true" text; anything else gives 0.
    [[nodiscard]] bool toBool() const;
    [[nodiscard]] std::int64_t toInt() const;
    [[nodiscard]] double toReal() const;
    /// The string, or the empty string for any other type.
    [[nodiscard]] const std::string& toString() const;

    /// Typed views; they return an empty object when the value holds another type.
    [[nodiscard]] const Data& asData() const;
    [[nodiscard]] const Array& asArray() const;
    [[nodiscard]] const Dict& asDict() const;
    /// Mutable views; they turn the value into an empty one of that type when it holds another.
    Data& data();
    Array& array();
    Dict& dict();

    /// Dictionary member, or nullptr when this is not a dictionary or the key is absent.
    [[nodiscard]] const Value* find(std::string_view key) const;
    /// Dictionary member, created as null when absent (turns the value into a dictionary).
    Value& operator[](std::string_view key);

    // Typed dictionary access (absent keys read 0, false or 0.0).
    void setIntForKey(std::int64_t v, std::string_view key) { (*this)[key] = Value(v); }
    void setSInt32ForKey(std::int32_t v, std::string_view key) { (*this)[key] = Value(v); }
    void setUIntForKey(std::uint32_t v, std::string_view key) { (*this)[key] = Value(v); }
    void setBoolForKey(bool v, std::string_view key) { (*this)[key] = Value(v); }
    void setFloatForKey(float v, std::string_view key) { (*this)[key] = Value(v); }
    [[nodiscard]] std::int64_t integerForKey(std::string_view key) const;
    [[nodiscard]] std::int32_t SInt32ForKey(std::string_view key) const;
    [[nodiscard]] std::uint32_t UIntForKey(std::string_view key) const;
    [[nodiscard]] bool boolForKey(std::string_view key) const;
    [[nodiscard]] float floatForKey(std::string_view key) const;

    bool operator==(const Value& o) const { return v_ == o.v_; }

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Data, Array, Dict> v_;
};

/// Property-list files through libplist.
namespace plist {
/// Reads an XML or binary property list; nothing when the bytes are neither.
[[nodiscard]] std::optional<Value> parse(std::string_view bytes);
[[nodiscard]] std::string toXml(const Value& v);
[[nodiscard]] std::string toBinary(const Value& v);
} // namespace plist

} // namespace ondrelle
