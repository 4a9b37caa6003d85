// ondrelle-cli convert: reads device files of any format and writes each in a save format, a
// sequencer format or as a Sibelius sound set; several files go into one folder.
#include "CliDeviceArgs.h"
#include "app/ODDeviceDocument.h"
#include "app/SaveFormatPresets.h"
#include "formats/SequencerFormats.h"
#include "formats/SequencerMapping.h"
#include "formats/rgd/RgdGzip.h"
#include "formats/sibelius/SibeliusExporterPresenter.h"
#include "model/ODSynth.h"
#include "util/FileUtil.h"
#include "util/SettingsKeys.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <set>

namespace ondrelle::cli {
namespace {

// Both sit above the save format numbers 0 to 3, because all of them share the one field
// Target::format.
constexpr int kSibelius = 100;
constexpr int kSequencer = 200;

// What --to asks for: a save format (0 to 3), kSibelius, or kSequencer with its table entry.
struct Target {
    // The value -1 means that the word was not recognised; runConvert stops on anything below 0.
    int format = -1;
    // Must be set whenever format is kSequencer, since defaultName and convertDevice then follow
    // it without a test.
    const formats::SequencerFormat* sequencer = nullptr;
};

// The five fixed words are compared first, so a sequencer table entry with the same id would not
// be reached.
Target targetNamed(const std::string& to) {
    if (to == "midnam") return {0};
    if (to == "midnam-pt") return {1};
    if (to == "cubase") return {2};
    if (to == "freemidi") return {3};
    if (to == "sibelius") return {kSibelius};
    if (const auto* f = formats::sequencerFormatById(to)) return {kSequencer, f};
    return {};
}

// The sequencer ids come from the table, so a new entry shows up in the error messages by itself.
// The fixed words have to be kept in step with targetNamed by hand.
std::string targetList() {
    std::string s = "midnam|midnam-pt|cubase|freemidi|sibelius";
    for (const auto& f : formats::sequencerFormats())
        s += std::string("|") + f.id;
    return s;
}

// The file name of the output inside a folder: the save name of the format.
std::optional<std::string> defaultName(const ODSynth& synth, const Target& target) {
    std::optional<std::string> name;
    if (target.format == kSibelius || target.format == kSequencer) {
        std::string base = target.format == kSibelius ? synth.manufacturer() + " " + synth.model()
                                                      : formats::deviceTitle(synth);
        // A slash would be taken as a folder separator when the name is appended to the output
        // path: "A/B" becomes "A:B".
        for (char& c : base)
            if (c == '/') c = ':';
        name = base + (target.format == kSibelius ? ".set" : target.sequencer->extension);
    } else {
        name = ODDeviceDocument::saveNameOf(synth, target.format);
    }
    // Names come from the file read: never let one leave the folder.
    if (!name || name->empty() || *name == "." || *name == "..") return std::nullopt;
    return name;
}

// "Name.rgd", then "Name 2.rgd" ... for a name this run already wrote.
std::string unusedName(const std::string& name, std::set<std::string>& used) {
    // The number goes before the extension: a second "Name.rgd" splits into "Name" and ".rgd" and
    // gives "Name 2.rgd". A name without a dot, or with its last dot in front, is all stem, so
    // ".set" gives ".set 2".
    const auto dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string ext = stem.size() == name.size() ? std::string() : name.substr(dot);
    std::string candidate = name;
    // Only names handed out in this run are compared; the disk is not looked at, so a file left by
    // an earlier run does not lead to a number.
    for (int i = 2; used.count(candidate); ++i)
        candidate = stem + " " + std::to_string(i) + ext;
    used.insert(candidate);
    return candidate;
}

struct Options {
    std::vector<std::string> files;
    std::optional<std::string> to;
    std::optional<std::string> out;
    std::optional<std::string> model;
    bool sibeliusFrom1 = false;
    bool progress = false;
};

// Returns the error text, or nullopt when the arguments are good. The word after an option is
// taken as its value even if it starts with a dash, and a repeated option replaces the earlier
// value.
std::optional<std::string> parseOptions(const std::vector<std::string>& args, Options& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--to" || a == "-o" || a == "--model") {
            if (i + 1 >= args.size()) return a + " needs a value";
            auto& slot = a == "--to" ? o.to : a == "-o" ? o.out : o.model;
            slot = args[++i];
        } else if (a == "--sibelius-from1") {
            o.sibeliusFrom1 = true;
        } else if (a == "--progress") {
            // A lone "-" fails the length test that follows and is kept as a file name.
            o.progress = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return "unknown option " + a;
        } else {
            o.files.push_back(a);
        }
    }
    if (o.files.empty()) return std::string("needs a FILE");
    return std::nullopt;
}

// What converting one file produced.
struct Converted {
    std::string bytes;
    // Name and bytes of each further file that has to lie beside the main output.
    std::vector<std::pair<std::string, std::string>> sideFiles;
    std::string warning;
};

// Returns nullopt only when the save format text could not be made. That failure is reported here,
// so the caller just counts it; file serves only for that message.
std::optional<Converted> convertDevice(CliContext& cli, ODSynth& synth, const Target& target,
                                       const Options& o, const std::string& file) {
    Converted c;
    if (target.format == kSibelius) {
        ODSibeliusHeader header;
        // The option asks for counting from 1 while the header field says counting from 0, hence
        // the negation.
        header.programsCountFrom0 = !o.sibeliusFrom1;
        c.bytes = SibeliusExporterPresenter(synth, synth.allBanks(), cli.context.ui()).exportText(header);
    } else if (target.format == kSequencer) {
        auto output = target.sequencer->write(synth);
        // The warning is worked out from the whole output, so this has to come before the two
        // moves empty it.
        c.warning = formats::exportWarning(*target.sequencer, output);
        c.bytes = std::move(output.bytes);
        c.sideFiles = std::move(output.sideFiles);
    } else {
        const auto produced = ODDeviceDocument::textOf(synth, target.format);
        if (!produced) {
            cli.failure(file + ": could not generate the file");
            return std::nullopt;
        }
        c.bytes = *produced;
    }
    return c;
}

// Wrong arguments end the run before a device is opened. After that a failing file is counted and
// the loop goes on with the next one; one failure is enough for a failing exit status, while
// warnings leave it alone.
int runConvert(CliContext& cli, const std::vector<std::string>& args) {
    Options o;
    if (auto error = parseOptions(args, o)) return cli.usageError(*error);
    if (!o.to) return cli.usageError("needs --to " + targetList());
    const Target target = targetNamed(*o.to);
    if (target.format < 0) return cli.usageError("cannot write \"" + *o.to + "\" (" + targetList() + ")");
    if (o.sibeliusFrom1 && target.format != kSibelius)
        return cli.usageError("--sibelius-from1 goes with --to sibelius");
    const bool several = o.files.size() > 1;
    if (several && !o.out) return cli.usageError("several files need -o FOLDER");

    std::error_code ec;
    if (several) {
        // The error code of this call is not examined: the is_directory test after it decides, so
        // a folder that was already there is fine.
        std::filesystem::create_directories(*o.out, ec);
        if (!std::filesystem::is_directory(*o.out, ec))
            return cli.failure("cannot make the folder " + *o.out);
    }

    // The preset of a MIDNAM save format is in force; options given with --set still win over it.
    if (target.format == 0 || target.format == 1) applySaveFormatPreset(cli.settings(), target.format);

    // A progress line per file, on a terminal only (or when asked for).
    const bool progress = o.progress || (&cli.err == &std::cerr && isatty(fileno(stderr)));
    std::size_t converted = 0, warned = 0, failed = 0;
    std::set<std::string> usedNames;
    for (std::size_t i = 0; i < o.files.size(); ++i) {
        const std::string& file = o.files[i];
        if (progress) cli.err << "[" << i + 1 << "/" << o.files.size() << "] " << file << "\n" << std::flush;
        // Reports and counts in one step. Where only the counter is raised after convertDevice,
        // the message has already been given.
        auto fail = [&](const std::string& message) {
            cli.failure(message);
            ++failed;
        };

        DeviceArgs a;
        a.file = file;
        a.model = o.model;
        auto opened = openForCli(cli, a);
        if (!opened) {
            ++failed;
            continue;
        }
        // A device can be present although its file was read only in part; converting it would
        // write an incomplete result that looks whole.
        if (!opened->ok) {
            fail(file + ": not converted, the file could not be read to its end");
            continue;
        }
        ODSynth& synth = *opened->synth;
        auto result = convertDevice(cli, synth, target, o, file);
        if (!result) {
            ++failed;
            continue;
        }
        // A warning does not stop the file, so the same file can count as warned and also as
        // converted or failed.
        if (!result->warning.empty()) {
            cli.err << "ondrelle-cli: " << cli.commandName << ": " << file << ": " << result->warning << "\n";
            ++warned;
        }

        if (!o.out) {
            // Standard output is a single stream with no place for further files, so nothing at
            // all is written rather than the main part alone.
            if (!result->sideFiles.empty()) {
                fail(file + ": " + std::to_string(result->sideFiles.size()) +
                     " side files go beside the output; give -o");
                continue;
            }
            // Compressed bytes mean nothing on a terminal (gzip refuses the same).
            if (&cli.out == &std::cout && isatty(fileno(stdout)) && formats::rgd::isGzip(result->bytes)) {
                fail(file + ": compressed output is not written to a terminal; give -o");
                continue;
            }
            cli.out << result->bytes;
            ++converted;
            continue;
        }
        std::filesystem::path path = *o.out;
        // With several files this is a folder, as tested above. With one file, -o may name an
        // existing folder, which gets the default name, or else it is the output file itself.
        if (std::filesystem::is_directory(path, ec)) {
            const auto name = defaultName(synth, target);
            if (!name) {
                fail("no file name for the device of " + file + " in " + *o.out + "; give -o a file");
                continue;
            }
            path /= several ? unusedName(*name, usedNames) : *name;
        }
        if (!writeFileAtomically(path, result->bytes)) {
            fail("could not write " + path.string());
            continue;
        }
        bool sidesWritten = true;
        // The side files go into the folder of the main output. For "-o out.ins" the parent path
        // is empty, so they land in the current folder. The set of used names is shared with the
        // main outputs, so neither kind takes a name of the other.
        for (const auto& [name, bytes] : result->sideFiles) {
            // Two devices of one model must not write over each other's note name files.
            const auto side = path.parent_path() / (several ? unusedName(name, usedNames) : name);
            if (!writeFileAtomically(side, bytes)) {
                fail("could not write " + side.string());
                // The break leaves only the inner loop; this flag carries the failure out, so that
                // the file is not counted as converted too. The main output already written stays
                // in place.
                sidesWritten = false;
                break;
            }
        }
        if (!sidesWritten) continue;
        if (progress) cli.err << "  -> " << path.string() << "\n";
        ++converted;
    }
    // A single file without progress lines ends silently, which keeps standard error free for real
    // messages.
    if (several || progress)
        cli.err << "converted " << converted << ", warnings " << warned << ", failed " << failed << "\n";
    return failed ? kExitFailure : kExitOk;
}

// The usage text spells out the sequencer formats by hand, unlike targetList, so a new table entry
// needs its word added here.
const CliRegistrar registerConvert{
    {"convert",
     "Writes device files of any readable format as MIDNAM, Cubase, FreeMIDI, a sequencer format or a "
     "Sibelius sound set",
     "convert FILE... --to midnam|midnam-pt|cubase|freemidi|sibelius|ins|reabank|rgd|idf [--sibelius-from1] "
     "[-o OUT|FOLDER] [--model NAME] [--progress]",
     runConvert}};

} // namespace
} // namespace ondrelle::cli
