/*
 * Loads the default settings from a plist resource, fills in the folder placeholders and registers
 * the result. Missing, unparsable or non-dictionary data becomes an empty Value, which makes
 * registration return false and leave the store alone.
 */
#include "util/Defaults.h"

#include "util/FileUtil.h"
#include "util/Resources.h"

namespace ondrelle {
namespace {
// Works in place and recursively; dictionary keys and values of other types stay as they are.
void substituteStrings(Value& v) {
    if (v.isString())
        v = Value(xdg::substitute(v.toString()));
    else if (v.isArray())
        for (auto& e : v.array())
            substituteStrings(e);
    else if (v.isDict())
        for (auto& [k, e] : v.dict())
            substituteStrings(e);
}
} // namespace

Value applicationDefaults() {
    auto bytes = resource("Defaults.plist");
    if (!bytes || bytes->empty()) return Value();
    auto v = plist::parse(*bytes);
    if (!v || !v->isDict()) return Value();
    substituteStrings(*v);
    return *v;
}

bool registerApplicationDefaults(Settings& settings) {
    Value d = applicationDefaults();
    if (!d.isDict() || d.asDict().empty()) return false;
    settings.registerDefaults(d);
    return true;
}

} // namespace ondrelle
