// ondrelle-cli middev ...: the MIDI device database from the command line.
#include "CliCommand.h"

#include "devicedb/ODDeviceDB.h"
#include "util/SettingsKeys.h"

#include <ostream>

namespace ondrelle::cli {
namespace {

using E = ODMiddevEntry;

// The --folder option is recognised only in front of the subcommand, because runMiddev looks for
// it in the first argument alone.
constexpr const char* kUsage =
    "middev [--folder DIR] list | show MFG MODEL | set MFG MODEL [--receives-channels N] "
    "[--transmits-channels N] [--flag NAME=true|false]... | delete MFG MODEL | dups | scan";

/// Flags by the attribute names of the file format; Receives and Transmits flags are prefixed
/// with their element ("Receives.Clock").
bool setFlag(E& e, std::string_view name, bool on) {
    // Names without a prefix belong to the device type and are tried first. The result is false
    // when no table knows the name, which runMiddev uses to refuse it.
    for (const auto& f : E::kDeviceTypeFlags)
        if (name == f.attribute) {
            e.midiDeviceType().set(f.flag, on);
            return true;
        }
    for (const bool receives : {true, false}) {
        // For "Receives.Clock" the prefix takes 9 characters, and the remaining "Clock" is looked
        // up among the receive flags only.
        const std::string_view prefix = receives ? "Receives." : "Transmits.";
        if (!name.starts_with(prefix)) continue;
        for (const auto& f : E::portFlags(receives))
            if (name.substr(prefix.size()) == f.attribute) {
                (receives ? e.receives() : e.transmits()).set(f.flag, on);
                return true;
            }
    }
    return false;
}

// Checks the whole command line first, then scans the database, then runs the one subcommand. A
// usage error therefore leaves the database unread and unchanged.
int runMiddev(CliContext& cli, const std::vector<std::string>& argsIn) {
    // A copy, because a leading --folder and its value are cut off. After that the subcommand is
    // at index 0, the manufacturer at 1 and the model at 2.
    std::vector<std::string> args = argsIn;
    if (args.size() >= 2 && args[0] == "--folder") {
        // The MIDI Devices folder for this run; the vendor folders are its usual subfolders.
        const std::string dir = args[1];
        // Has to be in place before the scan further down, which would otherwise run without the
        // folder given here.
        cli.settings().setOverride(
            keys::defaultMiddevFolders,
            Value(Value::Array{Value(dir), Value(dir + "/MOTU"), Value(dir + "/Digidesign")}));
        args.erase(args.begin(), args.begin() + 2);
    } else if (!args.empty() && args[0] == "--folder") {
        return cli.usageError("--folder needs a DIR");
    }
    if (args.empty()) return cli.usageError(std::string("usage: ondrelle-cli ") + kUsage);
    const std::string sub = args[0];
    // Zero demands exactly three words (subcommand, manufacturer, model); any other value lets
    // options follow them, as set needs.
    auto needNames = [&](std::size_t extraAllowed) {
        return args.size() >= 3 && (extraAllowed || args.size() == 3);
    };
    if (sub != "list" && sub != "show" && sub != "set" && sub != "delete" && sub != "dups" && sub != "scan")
        return cli.usageError("unknown middev command \"" + sub + "\"");
    if ((sub == "list" || sub == "dups" || sub == "scan") && args.size() != 1)
        return cli.usageError(sub + " takes no arguments");
    if ((sub == "show" || sub == "delete") && !needNames(0)) return cli.usageError(sub + " needs MFG MODEL");
    if (sub == "set" && !needNames(1)) return cli.usageError("set needs MFG MODEL");

    // Parse the options of set before touching anything.
    std::optional<std::string> rcv, xmt;
    // Kept in the order given and applied in that order, so the last of several settings for one
    // flag wins.
    std::vector<std::pair<std::string, bool>> flags;
    if (sub == "set") {
        for (std::size_t i = 3; i < args.size(); ++i) {
            const std::string& a = args[i];
            if ((a == "--receives-channels" || a == "--transmits-channels") && i + 1 < args.size()) {
                (a == "--receives-channels" ? rcv : xmt) = args[++i];
            } else if (a == "--flag" && i + 1 < args.size()) {
                const std::string& f = args[++i];
                // In "Receives.Clock=true" the sign is at index 14: the 14 characters before it
                // are the name, the rest after it is the value. Only the exact words true and
                // false are accepted.
                const auto eq = f.find('=');
                const std::string value = eq == std::string::npos ? "" : f.substr(eq + 1);
                if (eq == std::string::npos || (value != "true" && value != "false"))
                    return cli.usageError("--flag needs NAME=true or NAME=false, not \"" + f + "\"");
                // A throwaway entry, used just to learn whether the name is known. An unknown flag
                // is thus refused before the stored entry is touched.
                E probe;
                if (!setFlag(probe, f.substr(0, eq), true))
                    return cli.usageError("unknown flag \"" + f.substr(0, eq) + "\"");
                flags.emplace_back(f.substr(0, eq), value == "true");
            } else {
                // An option standing last without its value ends here as well.
                return cli.usageError("unknown option \"" + a + "\"");
            }
        }
    }

    ODDeviceDB& db = cli.context.instance<ODDeviceDB>();
    // The queries below work on what this scan found, so it comes before the test for a folder and
    // before each subcommand.
    db.scanForMiddevFiles();
    if (!db.hasMiddevs()) return cli.failure("no MIDI Devices folder");

    if (sub == "scan") {
        std::size_t models = 0;
        for (const auto& m : db.manufacturers())
            models += db.modelsForMfg(m)->size();
        cli.out << "Scanned " << cli.settings().stringForKey(devicedbkeys::kMiddevFolder) << ": "
                << db.manufacturers().size() << " manufacturers, " << models << " models\n";
        return kExitOk;
    }
    if (sub == "list") {
        for (const auto& mfg : db.manufacturers()) {
            // A manufacturer without a model list counts as having none and prints no line.
            const auto models = db.modelsForMfg(mfg).value_or(std::vector<std::string>{});
            for (const auto& model : models) {
                auto file = db.fileForKey(mfg + model);
                // A model without a file still gets its third column, left empty, so that each
                // line has the same number of tabs.
                cli.out << mfg << "\t" << model << "\t" << (file ? file->path().string() : std::string())
                        << "\n";
            }
        }
        return kExitOk;
    }
    if (sub == "dups") {
        for (const auto& d : db.dups())
            cli.out << d.path << "\t" << d.mfg << "\t" << d.model << "\n";
        return kExitOk;
    }
    const std::string& mfg = args[1];
    const std::string& model = args[2];
    // The database key is the two names joined with nothing between them: "ABC" and "X1" give
    // "ABCX1". The list subcommand builds its keys the same way.
    const std::string key = mfg + model;
    if (sub == "show") {
        auto entry = db.entryForKey(key);
        if (!entry) return cli.failure("no entry for " + mfg + " " + model);
        cli.out << entry->xmlDescriptionWithBreak("\n") << "\n";
        return kExitOk;
    }
    if (sub == "delete") {
        // Refused only when both lookups find nothing, so a device that exists but yields no entry
        // can still be deleted.
        if (!db.entryForKey(key) && !db.deviceExists(key))
            return cli.failure("no entry for " + mfg + " " + model);
        if (!db.deleteEntryForKey(key))
            return cli.failure("could not delete the entry of " + mfg + " " + model);
        return kExitOk;
    }
    // set: the existing entry changed by the options, or the assistant's entry for a new model.
    std::optional<E> entry = db.deviceExists(key) ? db.entryForKey(key) : std::nullopt;
    // Must come before the defaults below: an entry that exists but does not read would otherwise
    // look like a new model and be replaced by them.
    if (db.deviceExists(key) && db.currentUserEntryUnreadable())
        return cli.failure("the entry of " + mfg + " " + model + " in " +
                           db.currentUserFile()->path().string() + " does not read; it is left as it is");
    if (!entry) {
        // Starting values for a new model: 16 receive channels, 1 transmit channel, and program
        // changes with both bank select bytes in each direction. The options given are laid over
        // these.
        entry = E();
        entry->transmits().maxChannels = "1";
        entry->receives().maxChannels = "16";
        entry->transmits().flags = E::Transmits::programChanges | E::Transmits::MSB | E::Transmits::LSB;
        entry->receives().flags = E::Receives::programChanges | E::Receives::MSB | E::Receives::LSB;
    }
    // The names inside the entry are set from the arguments, so they agree with the names it is
    // stored under.
    entry->midiDeviceType().manufacturer = mfg;
    entry->midiDeviceType().model = model;
    // Only what was given on the command line is replaced; a channel count that was not mentioned
    // keeps its stored or starting value.
    if (rcv) entry->receives().maxChannels = *rcv;
    if (xmt) entry->transmits().maxChannels = *xmt;
    // The result needs no test, since each name was already tried on the probe entry.
    for (const auto& [name, on] : flags)
        setFlag(*entry, name, on);
    if (!db.setEntryForManufacturerModel(*entry, mfg, model))
        return cli.failure("could not write the entry of " + mfg + " " + model);
    return kExitOk;
}

const CliRegistrar registerMiddev{
    {"middev", "Lists, shows and edits the MIDI device database", kUsage, runMiddev}};

} // namespace
} // namespace ondrelle::cli
