// ondrelle-cli convert: reads a device file and writes it as MIDNAM.
#include "CliDeviceArgs.h"
#include "app/SaveFormatPresets.h"
#include "app/SettingsKeys.h"
#include "util/FileUtil.h"

#include <ostream>

namespace ondrelle::cli {
namespace {

int runConvert(CliContext& cli, const std::vector<std::string>& args) {
    DeviceArgs a;
    if (auto error = parseDeviceArgs(args, {}, {"--to", "-o"}, a)) return cli.usageError(*error);
    const auto to = a.value("--to");
    if (!to) return cli.usageError("needs --to midnam or --to midnam-pt");
    int format = 0;
    if (*to == "midnam")
        format = 0;
    else if (*to == "midnam-pt")
        format = 1;
    else
        return cli.usageError("cannot write \"" + *to + "\" (midnam or midnam-pt)");

    // The preset of the save format is in force; options given with --set still win over it.
    applySaveFormatPreset(cli.settings(), format);

    auto opened = openForCli(cli, a);
    if (!opened) return kExitFailure;
    if (!opened->ok) return cli.failure(a.file + ": not converted, the file could not be read to its end");
    const std::string text = opened->synth->XMLdescription(format);
    if (const auto out = a.value("-o")) {
        if (!writeFileAtomically(*out, text)) return cli.failure("could not write " + *out);
    } else {
        cli.out << text;
    }
    return kExitOk;
}

const CliRegistrar registerConvert{
    {"convert", "Writes a device file as MIDNAM (Digital Performer or Pro Tools form)",
     "convert FILE --to midnam|midnam-pt [-o OUT] [--model NAME]", runConvert}};

} // namespace
} // namespace ondrelle::cli
