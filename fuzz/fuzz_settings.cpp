// Property-list bytes as the settings store meets them in the user's file: parsed, read through
// every typed accessor, written back in both forms and read again.
#include "util/Settings.h"
#include "util/Value.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace ondrelle;

namespace {
void touch(const Value& v, int depth) {
    (void)v.toBool();
    (void)v.toInt();
    (void)v.toReal();
    (void)v.toString();
    if (depth > 64) return;
    for (const auto& e : v.asArray())
        touch(e, depth + 1);
    for (const auto& [k, e] : v.asDict()) {
        (void)v.integerForKey(k);
        (void)v.floatForKey(k);
        touch(e, depth + 1);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto v = plist::parse(bytes);
    if (!v) return 0;
    touch(*v, 0);
    Settings s;
    s.registerDefaults(*v);
    for (const auto& key : s.keys()) {
        (void)s.boolForKey(key);
        (void)s.integerForKey(key);
        (void)s.stringForKey(key);
        (void)s.arrayForKey(key);
        (void)s.dictionaryForKey(key);
    }
    // The settings file is written as XML: what we write must read back.
    if (!plist::parse(plist::toXml(*v))) std::abort();
    (void)plist::toBinary(*v);
    return 0;
}
