// ondrelle-cli convert: reads a device file of any format and writes it in a save format or as a
// Sibelius sound set.
#include "CliDeviceArgs.h"
#include "app/ODDeviceDocument.h"
#include "app/SaveFormatPresets.h"
#include "formats/sibelius/ODSibeliusExporter.h"
#include "model/ODSynth.h"
#include "util/FileUtil.h"
#include "util/SettingsKeys.h"

#include <filesystem>
#include <ostream>

namespace ondrelle::cli {
namespace {

constexpr int kSibelius = 100;

// The save format of a --to value (0 to 3), kSibelius, or -1.
int formatNamed(const std::string& to) {
    if (to == "midnam") return 0;
    if (to == "midnam-pt") return 1;
    if (to == "cubase") return 2;
    if (to == "freemidi") return 3;
    if (to == "sibelius") return kSibelius;
    return -1;
}

// The file name of the output inside a folder: the save name of the format.
std::optional<std::string> defaultName(const ODSynth& synth, int format) {
    std::optional<std::string> name;
    if (format == kSibelius) {
        std::string set = synth.manufacturer() + " " + synth.model() + ".set";
        for (char& c : set)
            if (c == '/') c = ':';
        name = set;
    } else {
        name = ODDeviceDocument::saveNameOf(synth, format);
    }
    // Names come from the file read: never let one leave the folder.
    if (!name || name->empty() || *name == "." || *name == "..") return std::nullopt;
    return name;
}

int runConvert(CliContext& cli, const std::vector<std::string>& args) {
    DeviceArgs a;
    if (auto error = parseDeviceArgs(args, {"--sibelius-from1"}, {"--to", "-o"}, a))
        return cli.usageError(*error);
    const auto to = a.value("--to");
    if (!to) return cli.usageError("needs --to midnam|midnam-pt|cubase|freemidi|sibelius");
    const int format = formatNamed(*to);
    if (format < 0)
        return cli.usageError("cannot write \"" + *to +
                              "\" (midnam, midnam-pt, cubase, freemidi or sibelius)");
    if (a.has("--sibelius-from1") && format != kSibelius)
        return cli.usageError("--sibelius-from1 goes with --to sibelius");

    // The preset of a MIDNAM save format is in force; options given with --set still win over it.
    if (format == 0 || format == 1) applySaveFormatPreset(cli.settings(), format);

    auto opened = openForCli(cli, a);
    if (!opened) return kExitFailure;
    if (!opened->ok) return cli.failure(a.file + ": not converted, the file could not be read to its end");
    ODSynth& synth = *opened->synth;

    std::string text;
    if (format == kSibelius) {
        ODSibeliusHeader header;
        header.programsCountFrom0 = !a.has("--sibelius-from1");
        text = ODSibeliusExporter(synth, synth.allBanks()).exportText(header);
    } else {
        const auto produced = ODDeviceDocument::textOf(synth, format);
        if (!produced) return cli.failure(a.file + ": could not generate the file");
        text = *produced;
    }

    if (auto out = a.value("-o")) {
        std::filesystem::path target = *out;
        std::error_code ec;
        if (std::filesystem::is_directory(target, ec)) {
            const auto name = defaultName(synth, format);
            if (!name) return cli.failure("no file name for the device in " + *out + "; give -o a file");
            target /= *name;
        }
        if (!writeFileAtomically(target, text)) return cli.failure("could not write " + target.string());
    } else {
        cli.out << text;
    }
    return kExitOk;
}

const CliRegistrar registerConvert{
    {"convert",
     "Writes a device file of any readable format as MIDNAM, Cubase, FreeMIDI or a Sibelius sound set",
     "convert FILE --to midnam|midnam-pt|cubase|freemidi|sibelius [--sibelius-from1] [-o OUT|FOLDER] "
     "[--model NAME]",
     runConvert}};

} // namespace
} // namespace ondrelle::cli
