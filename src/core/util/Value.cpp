/*
 * Implements a value tree that can be read leniently as other types, and its exchange with
 * property-list files. Reading goes from bytes to a libplist tree, which is copied recursively
 * into values and then freed; writing builds a temporary libplist tree from the values and lets
 * the library serialize it. Const access never changes a value, while mutable access turns it into
 * the type asked for. Dates, UIDs and nulls have no node type of their own on the way back, so a
 * round trip changes them.
 */
#include "util/Value.h"

#include <plist/plist.h>

#include <cstdlib>
#include <memory>

namespace ondrelle {
namespace {

// The const views return references, so a type mismatch needs an object that outlives the call.
// All mismatches share these.
const std::string kEmptyString;
const Value::Data kEmptyData;
const Value::Array kEmptyArray;
const Value::Dict kEmptyDict;

} // namespace

bool Value::toBool() const {
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(v_);
    case Type::Integer:
        return std::get<std::int64_t>(v_) != 0;
    case Type::Real:
        return std::get<double>(v_) != 0.0;
    case Type::String: {
        const auto& s = std::get<std::string>(v_);
        // Only these four spellings count as words. Other text must start with a nonzero integer:
        // "2" is true, while "Yes" and "0.5" parse as 0 and are false.
        if (s == "YES" || s == "yes" || s == "TRUE" || s == "true") return true;
        return std::atoll(s.c_str()) != 0;
    }
    default:
        return false;
    }
}

std::int64_t Value::toInt() const {
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(v_) ? 1 : 0;
    case Type::Integer:
        return std::get<std::int64_t>(v_);
    case Type::Real: {
        // Out of range (or NaN) the cast would be undefined; a file may hold any real.
        const double d = std::get<double>(v_);
        // Only NaN differs from itself, and it would pass both range checks below.
        if (!(d == d)) return 0;
        // As a double this literal rounds up to 2^63, the first value too large for the result, so
        // >= is needed rather than >.
        if (d >= 9223372036854775807.0) return INT64_MAX;
        if (d <= -9223372036854775808.0) return INT64_MIN;
        return static_cast<std::int64_t>(d);
    }
    case Type::String:
        // Parsing stops at the first character that does not fit: "12abc" gives 12, "abc" gives 0.
        return std::atoll(std::get<std::string>(v_).c_str());
    default:
        return 0;
    }
}

double Value::toReal() const {
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(v_) ? 1.0 : 0.0;
    case Type::Integer:
        return static_cast<double>(std::get<std::int64_t>(v_));
    case Type::Real:
        return std::get<double>(v_);
    case Type::String:
        return std::atof(std::get<std::string>(v_).c_str());
    default:
        return 0.0;
    }
}

const std::string& Value::toString() const {
    return isString() ? std::get<std::string>(v_) : kEmptyString;
}
const Value::Data& Value::asData() const {
    return isData() ? std::get<Data>(v_) : kEmptyData;
}
const Value::Array& Value::asArray() const {
    return isArray() ? std::get<Array>(v_) : kEmptyArray;
}
const Value::Dict& Value::asDict() const {
    return isDict() ? std::get<Dict>(v_) : kEmptyDict;
}

Value::Data& Value::data() {
    // Whatever the value held before is lost here, and references into it become invalid. The two
    // views below work the same way.
    if (!isData()) v_ = Data{};
    return std::get<Data>(v_);
}
Value::Array& Value::array() {
    if (!isArray()) v_ = Array{};
    return std::get<Array>(v_);
}
Value::Dict& Value::dict() {
    if (!isDict()) v_ = Dict{};
    return std::get<Dict>(v_);
}

const Value* Value::find(std::string_view key) const {
    if (!isDict()) return nullptr;
    const auto& d = std::get<Dict>(v_);
    // The map's transparent comparator looks the view up without building a string.
    auto it = d.find(key);
    return it == d.end() ? nullptr : &it->second;
}

// Unlike find, this changes the value even when the caller only reads: a missing key is inserted,
// and a value that is no dictionary loses its content.
Value& Value::operator[](std::string_view key) {
    auto& d = dict();
    auto it = d.find(key);
    if (it == d.end()) it = d.emplace(std::string(key), Value()).first;
    return it->second;
}

std::int64_t Value::integerForKey(std::string_view key) const {
    const Value* v = find(key);
    return v ? v->toInt() : 0;
}
std::int32_t Value::SInt32ForKey(std::string_view key) const {
    // Keeps the low 32 bits only: a stored 4294967295 reads as -1.
    return static_cast<std::int32_t>(integerForKey(key));
}
std::uint32_t Value::UIntForKey(std::string_view key) const {
    // The same cut without a sign: a stored -1 reads as 4294967295.
    return static_cast<std::uint32_t>(integerForKey(key));
}
bool Value::boolForKey(std::string_view key) const {
    const Value* v = find(key);
    return v && v->toBool();
}
float Value::floatForKey(std::string_view key) const {
    const Value* v = find(key);
    return v ? static_cast<float>(v->toReal()) : 0.0f;
}

namespace plist {
namespace {

// Freeing a root node frees its whole tree, so only roots may be owned this way, never children.
struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using Owned = std::unique_ptr<void, PlistFree>;

// Copies a node and everything below it, so the result stays valid after the libplist tree is
// freed.
Value fromNode(plist_t node, int depth) {
    // The root has depth 0. Anything nested deeper than 512 becomes null, which bounds the
    // recursion on the stack.
    if (!node || depth > 512) return Value();
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value(b != 0);
    }
    case PLIST_UINT: {
        // libplist keeps integers as 64 bits; values above INT64_MAX are flagged unsigned.
        std::uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // The bits are kept, so a value above INT64_MAX turns negative: 2^64-1 becomes -1.
        return Value(static_cast<long long>(u));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return Value(d);
    }
    case PLIST_STRING: {
        // Not plist_get_string_val: it asserts (and aborts) on a string holding a NUL byte, which
        // a damaged binary file can.
        std::uint64_t len = 0;
        const char* s = plist_get_string_ptr(node, &len);
        return Value(s ? std::string(s, static_cast<std::size_t>(len)) : std::string());
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        std::uint64_t len = 0;
        plist_get_data_val(node, &bytes, &len);
        // libplist hands over an allocated buffer; the vector takes its own copy before that is
        // freed.
        Value::Data d(reinterpret_cast<std::uint8_t*>(bytes), reinterpret_cast<std::uint8_t*>(bytes) + len);
        std::free(bytes);
        return Value(std::move(d));
    }
    case PLIST_ARRAY: {
        Value::Array a;
        const std::uint32_t n = plist_array_get_size(node);
        a.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i)
            a.push_back(fromNode(plist_array_get_item(node, i), depth + 1));
        return Value(std::move(a));
    }
    case PLIST_DICT: {
        Value::Dict d;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            // A null key marks the end of the dictionary.
            if (!key) break;
            // The map copies the key, so it can be freed next. If a key comes twice, the first
            // entry stays.
            d.emplace(key, fromNode(item, depth + 1));
            std::free(key);
        }
        std::free(it);
        return Value(std::move(d));
    }
    case PLIST_DATE: {
        std::int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // Seconds and microseconds merge into one real: 10 and 500000 give 10.5. It is written
        // back as a real, not as a date.
        return Value(static_cast<double>(sec) + usec / 1e6);
    }
    case PLIST_UID: {
        std::uint64_t u = 0;
        plist_get_uid_val(node, &u);
        return Value(static_cast<long long>(u));
    }
    default:
        return Value();
    }
}

// Builds a new tree that the caller must free.
plist_t toNode(const Value& v) {
    switch (v.type()) {
    case Value::Type::Null:
        // Null is stored as an empty string and therefore reads back as a string.
        return plist_new_string("");
    case Value::Type::Bool:
        return plist_new_bool(v.toBool() ? 1 : 0);
    case Value::Type::Integer: {
        const std::int64_t i = v.toInt();
        return plist_new_uint(static_cast<std::uint64_t>(i));
    }
    case Value::Type::Real:
        return plist_new_real(v.toReal());
    case Value::Type::String:
        return plist_new_string(v.toString().c_str());
    case Value::Type::Data: {
        const auto& d = v.asData();
        return plist_new_data(reinterpret_cast<const char*>(d.data()), d.size());
    }
    case Value::Type::Array: {
        plist_t a = plist_new_array();
        // The container takes ownership of each node given to it, so freeing the root later is
        // enough.
        for (const auto& item : v.asArray())
            plist_array_append_item(a, toNode(item));
        return a;
    }
    case Value::Type::Dict: {
        plist_t d = plist_new_dict();
        for (const auto& [key, item] : v.asDict())
            plist_dict_set_item(d, key.c_str(), toNode(item));
        return d;
    }
    }
    return plist_new_string("");
}

} // namespace

std::optional<Value> parse(std::string_view bytes) {
    // libplist takes 32-bit lengths; a larger size would be cut by the cast below.
    if (bytes.empty() || bytes.size() > 0xFFFFFFFFu) return std::nullopt;
    plist_t root = nullptr;
    const auto n = static_cast<std::uint32_t>(bytes.size());
    if (plist_is_binary(bytes.data(), n)) {
        plist_from_bin(bytes.data(), n, &root);
        // A damaged binary file can hold keys with a NUL byte inside, on which libplist's key
        // accessors assert and abort. Its XML form cannot hold them, so the tree is read from that.
        if (root) {
            char* xml = nullptr;
            std::uint32_t len = 0;
            plist_to_xml(root, &xml, &len);
            plist_free(root);
            // If the XML step yields nothing, root must be null and not the freed tree, so that
            // the check below reports failure.
            root = nullptr;
            if (xml) plist_from_xml(xml, len, &root);
            plist_to_xml_free(xml);
        }
    } else {
        // Only accept text that looks like an XML property list: libplist's generic reader also
        // takes OpenStep and JSON text, which no file of ours is.
        if (bytes.find("<plist") == std::string_view::npos) return std::nullopt;
        plist_from_xml(bytes.data(), n, &root);
    }
    if (!root) return std::nullopt;
    // Frees the tree on return, after fromNode has copied it.
    Owned owned(root);
    return fromNode(root, 0);
}

namespace {
/// Runs one of libplist's writers and frees what it allocated.
template <class Write, class Free> std::string written(const Value& v, Write write, Free release) {
    Owned node(toNode(v));
    char* text = nullptr;
    std::uint32_t len = 0;
    write(node.get(), &text, &len);
    // The explicit length keeps zero bytes, which binary output contains. The copy must be made
    // before the buffer is released.
    std::string out(text ? text : "", len);
    release(text);
    return out;
}
} // namespace

std::string toXml(const Value& v) {
    return written(v, plist_to_xml, plist_to_xml_free);
}

std::string toBinary(const Value& v) {
    return written(v, plist_to_bin, plist_to_bin_free);
}

} // namespace plist
} // namespace ondrelle
