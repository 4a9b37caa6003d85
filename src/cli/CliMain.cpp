/*
 * Runs one command line from its arguments to an exit code. Global options are consumed first, and
 * the --set values are only collected, because no settings exist yet. The command is then found in
 * the registry, and requests for help or unknown names are answered before any context is built.
 * Only for a real command does runCli create the context, load the settings, apply the collected
 * values and call the command's function.
 */
#include "CliMain.h"
#include "util/Log.h"

#include "CliCommand.h"
#include "app/SaveFormatPresets.h"
#include "util/Defaults.h"

#include <charconv>
#include <exception>
#include <optional>
#include <ostream>
#include <sstream>

#ifndef OD_VERSION
#define OD_VERSION "0"
#endif

namespace ondrelle::cli {
namespace {

// One parsed --set option, held until the settings it applies to have been loaded.
struct Override {
    std::string key;
    Value value;
};

// KEY=VALUE: "true"/"false" are booleans, a whole decimal number an integer, anything else a string.
std::optional<Override> parseOverride(std::string_view text) {
    // The first "=" splits the text, so "a=b=c" gives the key "a" and the value "b=c". An empty
    // value is allowed, an empty key is not.
    const auto eq = text.find('=');
    if (eq == std::string_view::npos || eq == 0) return std::nullopt;
    const std::string_view key = text.substr(0, eq);
    // The cast matters where char is signed: bytes above 127 would otherwise be negative, compare
    // below the space and make a UTF-8 key invalid.
    for (char c : key)
        if (static_cast<unsigned char>(c) <= ' ' || c == 127) return std::nullopt;
    const std::string_view value = text.substr(eq + 1);
    if (value == "true") return Override{std::string(key), Value(true)};
    if (value == "false") return Override{std::string(key), Value(false)};
    std::int64_t number = 0;
    std::string_view digits = value;
    // from_chars accepts a minus sign but no plus, so one plus is dropped here: "+5" becomes the
    // integer 5, while "++5" stays a string.
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    if (!digits.empty() && digits[0] != '+' && digits[0] != ' ') {
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        // Both tests are needed: "12ab" parses but stops early, and a number too large for 64 bits
        // sets ec. Either one falls through to the string case.
        if (ec == std::errc() && end == digits.data() + digits.size())
            return Override{std::string(key), Value(number)};
    }
    // Uses value rather than digits, so text such as "+5a" keeps its plus.
    return Override{std::string(key), Value(std::string(value))};
}

// Usage that was asked for goes to the given stream and counts as success, unlike usageError,
// which returns the usage exit code.
int commandUsage(const CliCommand& c, std::ostream& out) {
    out << "usage: ondrelle-cli [--set KEY=VALUE]... " << c.usage << "\n  " << c.summary << "\n";
    return kExitOk;
}

} // namespace

std::string helpText() {
    std::ostringstream s;
    s << "usage: ondrelle-cli [-v] [--set KEY=VALUE]... COMMAND [ARGUMENTS]...\n"
         "       ondrelle-cli --help | --version\n"
         "\n"
         "Ondrelle edits the patch names of MIDI instruments; this tool does its batch work.\n"
         "\n"
         "Options:\n"
         "  -h, --help         show this text\n"
         "  --version          show the version\n"
         "  -v, --verbose      write diagnostic lines to standard error (also when the\n"
         "                     environment variable ONDRELLE_VERBOSE is set)\n"
         "  --set KEY=VALUE    use VALUE for the setting KEY during this run only (repeatable);\n"
         "                     true and false are booleans, whole numbers integers, the rest text\n"
         "\n"
         "Commands:\n";
    for (const CliCommand* c : CliRegistry::shared().commands()) {
        std::string name = "  " + c->name;
        // The width includes the two leading spaces. "install-ardour" gives 16 characters and is
        // padded to 21; a name of 19 or more gets two spaces instead, so it never touches its
        // summary.
        if (name.size() < 21)
            name.resize(21, ' ');
        else
            name += "  ";
        s << name << c->summary << "\n";
    }
    s << "\n"
         "\"ondrelle-cli help COMMAND\" shows a command's usage. The settings are read from\n"
      << defaultSettingsFile().string()
      << "\n"
         "and never written by this tool.\n";
    return s.str();
}

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Diagnostics are asked for per run; the process's choice comes back afterwards.
    struct VerboseScope {
        bool before = logVerbose();
        ~VerboseScope() { setLogVerbose(before); }
    } verboseScope;
    std::vector<Override> overrides;
    std::size_t i = 0;
    // Stops at the first argument without a leading dash, which is the command name; options after
    // it belong to the command. In "-v check --model X f" the loop ends with i at "check".
    for (; i < args.size() && !args[i].empty() && args[i][0] == '-'; ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            out << helpText();
            return kExitOk;
        }
        if (a == "--version") {
            out << "ondrelle-cli " << OD_VERSION << "\n";
            return kExitOk;
        }
        if (a == "--") {
            // The break skips the loop's own increment, so i must step past "--" here to reach the
            // command name.
            ++i;
            break;
        }
        if (a == "-v" || a == "--verbose") {
            setLogVerbose(true);
            continue;
        }
        std::optional<std::string_view> setting;
        if (a == "--set") {
            if (i + 1 >= args.size()) {
                err << "ondrelle-cli: --set needs KEY=VALUE\n";
                return kExitUsage;
            }
            // The view points into args, which outlives its use; parseOverride copies what it
            // keeps.
            setting = args[++i];
        } else if (a.rfind("--set=", 0) == 0) {
            setting = std::string_view(a).substr(6);
        }
        if (!setting) {
            err << "ondrelle-cli: unknown option " << a << " (see ondrelle-cli --help)\n";
            return kExitUsage;
        }
        auto o = parseOverride(*setting);
        if (!o) {
            err << "ondrelle-cli: --set needs KEY=VALUE, not \"" << *setting << "\"\n";
            return kExitUsage;
        }
        overrides.push_back(std::move(*o));
    }
    if (i >= args.size()) {
        err << "ondrelle-cli: no command given (see ondrelle-cli --help)\n";
        return kExitUsage;
    }
    const std::string& name = args[i];
    const std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
    if (name == "help") {
        if (rest.empty()) {
            out << helpText();
            return kExitOk;
        }
        if (const CliCommand* c = CliRegistry::shared().find(rest[0])) return commandUsage(*c, out);
        err << "ondrelle-cli: unknown command \"" << rest[0] << "\" (see ondrelle-cli --help)\n";
        return kExitUsage;
    }
    const CliCommand* command = CliRegistry::shared().find(name);
    if (!command) {
        err << "ondrelle-cli: unknown command \"" << name << "\" (see ondrelle-cli --help)\n";
        return kExitUsage;
    }
    // Recognised only directly after the command name; in any later position it is passed to the
    // command like other arguments.
    if (!rest.empty() && (rest[0] == "--help" || rest[0] == "-h")) return commandUsage(*command, out);

    Context::Ports ports;
    ports.ui = std::make_unique<StderrUserInterface>();
    Context context(std::move(ports), defaultSettingsFile());
    // Declared after the context, so it is destroyed before the context it refers to.
    Context::Scope scope(context);
    Settings& settings = context.settings();
    registerApplicationDefaults(settings);
    // A command-line run never rewrites the user's settings file.
    settings.setReadOnly(true);
    settings.load();
    // As in the application, a save format given with --set brings its write-option preset
    // (in memory only); options given with --set still win over it.
    context.instance<SaveFormatPresets>();
    // Has to follow the creation of the presets object, which must already exist when a save
    // format is overridden.
    for (auto& o : overrides)
        settings.setOverride(o.key, std::move(o.value));

    CliContext cli{context, out, err, command->name};
    try {
        // The try covers only the command itself. An exception derived from std::exception becomes
        // an error line and the failure code; one thrown during the set-up above goes on to the
        // caller.
        return command->run(cli, rest);
    } catch (const std::exception& e) {
        return cli.failure(e.what());
    }
}

} // namespace ondrelle::cli
