#pragma once
// Arguments shared by the commands that open one device file (info, convert, check).
#include "CliCommand.h"
#include "app/OpenDevice.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ondrelle::cli {

struct DeviceArgs {
    std::string file;
    std::set<std::string> flags;                             ///< the flags given (--json, --patches)
    std::vector<std::pair<std::string, std::string>> values; ///< options with a value, in order
    std::optional<std::string> model;                        ///< --model NAME

    [[nodiscard]] bool has(const std::string& flag) const { return flags.count(flag) != 0; }
    [[nodiscard]] std::optional<std::string> value(const std::string& option) const {
        std::optional<std::string> v;
        for (const auto& [k, val] : values)
            if (k == option) v = val;
        return v;
    }
};

/// Parses FILE, the flags and the options with a value (--model always takes one). Returns an
/// error message for bad usage.
std::optional<std::string> parseDeviceArgs(const std::vector<std::string>& args,
                                           const std::set<std::string>& flags,
                                           const std::set<std::string>& valued, DeviceArgs& out);

/// Opens the file; on failure to read it at all, reports it and returns null.
std::unique_ptr<OpenedDevice> openForCli(CliContext& cli, const DeviceArgs& a);

/// Set by main: the process ends once the command returns.
void setProcessEndsAfterCommand(bool ends);
/// For a command that only reads the device: when the process ends after the command, the device
/// is not taken apart (freeing a large device object by object takes longer than reading it
/// did, and the operating system takes the memory back at once); it stays reachable from a
/// static pointer, so leak checkers do not count it lost. In-process runs (tests) free it as usual.
void keepUntilExit(std::unique_ptr<OpenedDevice>& opened);

} // namespace ondrelle::cli
