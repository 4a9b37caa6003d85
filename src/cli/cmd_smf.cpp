// ondrelle-cli smf info: what the audition player makes of a standard MIDI file.
#include "CliCommand.h"

#include "midi/ODMIDIFile.h"
#include "midi/smf/SMFReader.h"

#include <cstdio>
#include <ostream>

namespace ondrelle::cli {
namespace {

// Reads a standard MIDI file and prints it as text, as JSON or as a plain dump of events. info
// checks its arguments, has smf::readFile build a sequence and feeds that to ODMIDIFile. Format,
// division and note counts come from the sequence; event records, start shift, length and track
// names come from the ODMIDIFile. Warnings go to the error stream and so stay out of the JSON and
// the dump.
constexpr const char* kUsage = "smf info FILE.mid [--json | --dump]";

std::string jsonString(std::string_view s) {
    std::string out = "\"";
    for (const char c : s) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for
        // control characters below.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            // The escape is six characters long, so it fits with its terminating zero.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Takes nanoseconds and rounds to six decimals: 1500000000 gives "1.500000".
std::string seconds(std::uint64_t nanos) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", static_cast<double>(nanos) / 1e9);
    return buf;
}

int info(CliContext& cli, const std::vector<std::string>& args) {
    std::string path;
    bool json = false, dump = false;
    // Anything with a leading dash is read as an option, so a file named that way has to be given
    // as a path such as "./-a.mid".
    for (const std::string& a : args) {
        if (a == "--json")
            json = true;
        else if (a == "--dump")
            dump = true;
        else if (!a.empty() && a[0] == '-')
            return cli.usageError("unknown option \"" + a + "\"");
        else if (path.empty())
            path = a;
        else
            return cli.usageError("info takes one FILE");
    }
    if (path.empty()) return cli.usageError(std::string("usage: ") + kUsage);
    if (json && dump) return cli.usageError("--json and --dump exclude each other");

    const smf::ReadResult r = smf::readFile(path);
    // Printed before the result is tested, so the warnings also appear for a file that cannot be
    // read.
    for (const smf::Diagnostic& d : r.warnings)
        cli.err << "ondrelle-cli: smf: " << path << ": byte " << d.offset << ": " << d.message << "\n";
    if (!r.ok()) return cli.failure("cannot read " + path + ": " + r.error);
    ODMIDIFile file;
    file.parseSequence(*r.sequence);

    if (dump) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(file.numEvents()); ++i) {
            const ODMIDIFile::Record rec = file.recordAtIndex(i);
            // Without the casts a field of a one-byte type would print as a character instead of a
            // number.
            cli.out << rec.time << '\t' << int(rec.note) << '\t' << int(rec.velocity) << '\t'
                    << int(rec.track) << '\n';
        }
        return kExitOk;
    }

    const smf::Sequence& seq = *r.sequence;
    // The length is the time of the last record. The test for events keeps numEvents() - 1 from
    // wrapping round to a huge index and gives 0 for a file without any.
    const std::uint64_t length =
        file.numEvents() > 0 ? file.recordAtIndex(static_cast<std::size_t>(file.numEvents() - 1)).time : 0;
    // The names the player shows: the track list's entries, by track number.
    auto entryName = [&](std::size_t track) -> std::string {
        // The track number is searched for, not used as an index; a track without an entry gets an
        // empty name.
        for (const auto& e : file.trackArray())
            if (static_cast<std::size_t>(e.track) == track) return e.name;
        return {};
    };
    const smf::TimeDivision& div = seq.tempoMap.division();
    if (json) {
        cli.out << "{\"format\": " << seq.format << ", \"trackChunks\": " << seq.trackChunks
                << ", \"division\": ";
        // Only the fields of the division in force are printed, so a reader of the JSON can tell
        // the two kinds apart by their keys.
        if (div.smpte)
            cli.out << "{\"framesPerSecond\": " << div.framesPerSecond
                    << ", \"ticksPerFrame\": " << div.ticksPerFrame << "}";
        else
            cli.out << "{\"ticksPerQuarter\": " << div.ticksPerQuarter << "}";
        cli.out << ", \"tracks\": [";
        for (std::size_t i = 0; i < seq.tracks.size(); ++i) {
            const smf::Track& t = seq.tracks[i];
            cli.out << (i ? ", " : "") << "{\"track\": " << i << ", \"channel\": ";
            // A negative channel means the track has none. Channels count from 0 inside and from 1
            // in the output, so 9 prints as 10.
            if (t.channel < 0)
                cli.out << "null";
            else
                cli.out << t.channel + 1;
            cli.out << ", \"name\": ";
            // Track 0 holds tempo and channel-less events, so it gets null and no lookup.
            if (i == 0)
                cli.out << "null";
            else
                cli.out << jsonString(entryName(i));
            cli.out << ", \"notes\": " << t.notes.size() << "}";
        }
        // Only the number of warnings goes into the JSON; their text is already on the error
        // stream.
        cli.out << "], \"startShift\": " << seconds(file.startShift()) << ", \"length\": " << seconds(length)
                << ", \"warnings\": " << r.warnings.size() << "}\n";
        return kExitOk;
    }
    cli.out << "format: " << seq.format << "\n";
    if (div.smpte)
        cli.out << "division: " << div.framesPerSecond << " frames per second, " << div.ticksPerFrame
                << " ticks per frame\n";
    else
        cli.out << "division: " << div.ticksPerQuarter << " ticks per quarter note\n";
    cli.out << "tracks: " << seq.tracks.size() << " (from " << seq.trackChunks << " track chunks)\n";
    for (std::size_t i = 0; i < seq.tracks.size(); ++i) {
        const smf::Track& t = seq.tracks[i];
        if (i == 0) {
            cli.out << "  0\ttempo and channel-less events\n";
            continue;
        }
        cli.out << "  " << i << "\tchannel " << t.channel + 1 << "\t" << t.notes.size() << " notes\t"
                << entryName(i) << "\n";
    }
    cli.out << "start shift: " << seconds(file.startShift()) << " s\n";
    cli.out << "length: " << seconds(length) << " s\n";
    return kExitOk;
}

int runSmf(CliContext& cli, const std::vector<std::string>& args) {
    if (args.empty()) return cli.usageError(std::string("usage: ") + kUsage);
    // Passes on the arguments after the subcommand; args is not empty here, so begin() + 1 is
    // valid.
    if (args[0] == "info") return info(cli, {args.begin() + 1, args.end()});
    return cli.usageError("unknown smf command \"" + args[0] + "\"");
}

const CliRegistrar registerSmf{
    {"smf", "Shows how a standard MIDI file reads as an audition tune", kUsage, runSmf}};

} // namespace
} // namespace ondrelle::cli
