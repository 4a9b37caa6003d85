/*
 * Turns a command's arguments into a DeviceArgs, opens the device it names and settles who frees
 * the result. Parsing comes first and hands its error back as text for the caller to report, while
 * openForCli prints its own messages. keepUntilExit takes ownership only if
 * setProcessEndsAfterCommand(true) came before it.
 */
#include "CliDeviceArgs.h"

#include <ostream>

namespace ondrelle::cli {

std::optional<std::string> parseDeviceArgs(const std::vector<std::string>& args,
                                           const std::set<std::string>& flags,
                                           const std::set<std::string>& valued, DeviceArgs& out) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The next argument is taken as the value whatever it looks like: "--model --json" sets
        // the model to "--json".
        if (a == "--model" || valued.count(a)) {
            if (i + 1 >= args.size()) return a + " needs a value";
            if (a == "--model")
                out.model = args[++i];
            else
                out.values.emplace_back(a, args[++i]);
        } else if (flags.count(a)) {
            // A lone "-" is too short for the option test below and counts as FILE.
            out.flags.insert(a);
        } else if (a.size() > 1 && a[0] == '-') {
            return "unknown option " + a;
        } else if (out.file.empty()) {
            out.file = a;
        } else {
            return "only one FILE, not \"" + a + "\" as well";
        }
    }
    if (out.file.empty()) return std::string("needs a FILE");
    return std::nullopt;
}

std::unique_ptr<OpenedDevice> openForCli(CliContext& cli, const DeviceArgs& a) {
    OpenDeviceOptions options;
    options.model = a.model;
    auto opened = std::make_unique<OpenedDevice>(openDeviceFile(cli.context, a.file, options));
    if (!opened->synth) {
        cli.failure(a.file + ": " + opened->error);
        return nullptr;
    }
    // A partly read device is still returned after the message, so callers that need all of it
    // must check ok.
    if (!opened->ok)
        cli.err << "ondrelle-cli: " << cli.commandName << ": " << a.file << ": " << opened->error << "\n";
    return opened;
}

namespace {
bool processEndsAfterCommand = false;
OpenedDevice* keptUntilExit = nullptr;
} // namespace

void setProcessEndsAfterCommand(bool ends) {
    processEndsAfterCommand = ends;
}

// Once the device is kept, the caller's pointer is null and must not be used.
void keepUntilExit(std::unique_ptr<OpenedDevice>& opened) {
    if (!processEndsAfterCommand || !opened) return;
    delete keptUntilExit; // a second device in one process (not done today) would be freed
    keptUntilExit = opened.release();
}

} // namespace ondrelle::cli
