// ondrelle-cli info: what a device file holds after reading and post-processing.
#include "CliDeviceArgs.h"
#include "app/DeviceInfo.h"

#include <ostream>

namespace ondrelle::cli {
namespace {

int runInfo(CliContext& cli, const std::vector<std::string>& args) {
    DeviceArgs a;
    if (auto error = parseDeviceArgs(args, {"--json", "--patches"}, {}, a)) return cli.usageError(*error);
    auto opened = openForCli(cli, a);
    if (!opened) return kExitFailure;
    if (a.has("--json"))
        cli.out << toJson(deviceInfo(*opened->synth, opened->format, a.has("--patches"))) << "\n";
    else
        cli.out << deviceInfoText(*opened->synth, opened->format, a.has("--patches"));
    const bool ok = opened->ok;
    keepUntilExit(opened); // read only: nothing to take apart before the process ends
    return ok ? kExitOk : kExitFailure;
}

const CliRegistrar registerInfo{{"info", "Shows what a device file holds (after reading and repair)",
                                 "info FILE [--json] [--patches] [--model NAME]", runInfo}};

} // namespace
} // namespace ondrelle::cli
