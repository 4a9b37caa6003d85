// ondrelle-cli check: the consistency checker's report on a device file.
#include "CliDeviceArgs.h"
#include "app/ODErrorChecker.h"

#include <algorithm>
#include <ostream>

namespace ondrelle::cli {
namespace {

int runCheck(CliContext& cli, const std::vector<std::string>& args) {
    DeviceArgs a;
    if (auto error = parseDeviceArgs(args, {}, {}, a)) return cli.usageError(*error);
    auto opened = openForCli(cli, a);
    if (!opened) return kExitFailure;
    const bool ok = opened->ok;
    ODSynth& synth = *opened->synth;
    keepUntilExit(opened); // read only: nothing to take apart before the process ends
    ODErrorChecker checker(synth);
    if (!checker.hasProblems()) {
        cli.out << "No problems found\n";
        return ok ? kExitOk : kExitFailure;
    }
    // The report's lines end in carriage returns; a terminal wants line feeds.
    std::string report = checker.msgOut();
    std::replace(report.begin(), report.end(), '\r', '\n');
    cli.out << report;
    return kExitFailure;
}

const CliRegistrar registerCheck{{"check",
                                  "Checks a device file for problems (exit status 1 when there are any)",
                                  "check FILE [--model NAME]", runCheck}};

} // namespace
} // namespace ondrelle::cli
