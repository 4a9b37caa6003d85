// ondrelle-cli install-ardour: puts a device's MIDNAM document into Ardour's patch folders after
// checking that Ardour can load it.
#include "CliDeviceArgs.h"
#include "app/ArdourInstall.h"
#include "app/SaveFormatPresets.h"
#include "model/ODSynth.h"
#include "util/FileUtil.h"

#include <ostream>

namespace ondrelle::cli {
namespace {

int runInstallArdour(CliContext& cli, const std::vector<std::string>& args) {
    DeviceArgs a;
    if (auto error = parseDeviceArgs(args, {}, {"--folder", "--manufacturer"}, a))
        return cli.usageError(*error);
    // The document Ardour gets is the MIDNAM save format; --set options still win over its preset.
    applySaveFormatPreset(cli.settings(), 0);
    auto opened = openForCli(cli, a);
    if (!opened) return kExitFailure;
    if (!opened->ok) return cli.failure(a.file + ": not installed, the file could not be read to its end");
    ODSynth& synth = *opened->synth;
    // The sequencer formats other than Cakewalk's carry no manufacturer, which Ardour needs.
    if (auto m = a.value("--manufacturer")) synth.setManufacturer(*m);
    std::optional<std::filesystem::path> folder;
    if (auto f = a.value("--folder")) folder = expandTilde(*f);
    const auto report = installForArdour(synth, folder, xdg::configHome());
    cli.out << report.text();
    if (synth.manufacturer().empty()) cli.out << "give the device one with --manufacturer NAME\n";
    return report.hasErrors() || report.written.empty() ? kExitFailure : kExitOk;
}

const CliRegistrar registerInstallArdour{
    {"install-ardour",
     "Checks a device file for Ardour and installs its MIDNAM document in Ardour's patch folders",
     "install-ardour FILE [--folder DIR] [--model NAME] [--manufacturer NAME]", runInstallArdour}};

} // namespace
} // namespace ondrelle::cli
