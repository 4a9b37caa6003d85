// ondrelle-cli settings: what the settings are for this run (defaults, the user's file, --set).
#include "CliCommand.h"

#include <ostream>

namespace ondrelle::cli {
namespace {

// Prints settings as "key = value" lines, for the keys given or for all keys when none is named.
// runSettings looks each one up and describe turns its Value into text, calling itself for the
// elements of arrays and dictionaries. An array of true and 3 comes out as (true, 3).
std::string describe(const Value& v) {
    switch (v.type()) {
    case Value::Type::Null:
        return "(no value)";
    case Value::Type::Bool:
        return v.toBool() ? "true" : "false";
    case Value::Type::Integer:
        return std::to_string(v.toInt());
    case Value::Type::Real:
        return std::to_string(v.toReal());
    case Value::Type::String:
        return "\"" + v.toString() + "\"";
    case Value::Type::Data:
        return "<" + std::to_string(v.asData().size()) + " bytes>";
    case Value::Type::Array: {
        std::string s = "(";
        for (std::size_t i = 0; i < v.asArray().size(); ++i)
            s += (i ? ", " : "") + describe(v.asArray()[i]);
        return s + ")";
    }
    case Value::Type::Dict: {
        std::string s = "{";
        // Dictionary entries have no index to test, so this flag keeps the separator away from the
        // first one.
        bool first = true;
        for (const auto& [k, e] : v.asDict()) {
            s += (first ? "" : "; ") + k + " = " + describe(e);
            first = false;
        }
        return s + "}";
    }
    }
    return {};
}

int runSettings(CliContext& cli, const std::vector<std::string>& args) {
    const std::vector<std::string> keys = args.empty() ? cli.settings().keys() : args;
    for (const auto& key : keys) {
        // An unset key gives null here and prints like a stored Null; neither is treated as an
        // error.
        const Value* v = cli.settings().objectForKey(key);
        cli.out << key << " = " << (v ? describe(*v) : std::string("(no value)")) << "\n";
    }
    return kExitOk;
}

const CliRegistrar registerSettings{
    {"settings", "Shows the settings in effect for this run", "settings [KEY]...", runSettings}};

} // namespace
} // namespace ondrelle::cli
