// ondrelle-cli midi: the MIDI endpoints this program sees, and sending raw bytes to one of them.
#include "CliCommand.h"

#include "midi/RMIDI.h"
#include "midi/RMIDIMsg.h"
#include "util/Log.h"
#include "util/SettingsKeys.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <ostream>

namespace ondrelle::cli {
namespace {

constexpr const char* kUsage = "midi list | midi send --to NAME_OR_ID HEX...";

/// The MIDI client, made without its diagnostic lines (the studio reading and its counts); when
/// the virtual backend stands in for the one asked for, one line on standard error says why.
RMIDI& openMidi(CliContext& cli) {
    // Declared outside the block so that the log sink is restored before the fallback message is
    // written, while the client stays reachable.
    RMIDI* midi = nullptr;
    {
        // Swaps in a sink that drops each line and puts the former one back in its destructor, so
        // logging also returns when making the client throws.
        struct Quiet {
            LogSink previous = setLogSink([](std::string_view) {});
            ~Quiet() { setLogSink(std::move(previous)); }
        } quiet;
        midi = &cli.context.instance<RMIDI>();
    }
    if (!midi->backendFallback().empty())
        cli.err << "ondrelle-cli: " << cli.commandName << ": " << midi->backendFallback() << '\n';
    return *midi;
}

/// The backend in use on the first line ("backend", its name), then one line per endpoint.
int list(CliContext& cli) {
    RMIDI& midi = openMidi(cli);
    const std::string backend(midi.clientRef());
    cli.out << "backend\t" << backend << '\n';
    // Four columns parted by tabs: kind, backend, unique ID and name. Either of the last two can
    // be handed to send as its destination.
    auto print = [&](const char* kind, const RMIDI::EndpointList& eps) {
        for (const auto& ep : eps)
            cli.out << kind << '\t' << backend << '\t' << ep->uid() << '\t' << ep->name() << '\n';
    };
    print("source", midi.sources());
    print("destination", midi.destinations());
    return kExitOk;
}

/// Hex bytes, two digits each, in one or several arguments ("F0 41 10", "F04110", "0xF0").
std::optional<std::vector<std::uint8_t>> parseHex(const std::vector<std::string>& args, std::string& bad) {
    // On failure bad receives the whole argument that could not be read. No arguments at all give
    // an empty list, not a failure; send refuses that case with its own message.
    std::vector<std::uint8_t> bytes;
    for (const std::string& arg : args) {
        // Collected afresh for each argument, so a byte cannot be split over two of them: "F"
        // followed by "0" is refused, while "F 0" in one argument gives F0.
        std::string digits;
        std::string_view a = arg;
        std::size_t i = 0;
        while (i < a.size()) {
            if (a[i] == ' ' || a[i] == ',' || a[i] == '\t') {
                ++i;
                continue;
            }
            // Has to be tested before the digit check, which would accept the 0 as a digit and
            // then fail on the x. "0xF0" leaves just "F0".
            if (a[i] == '0' && i + 1 < a.size() && (a[i + 1] == 'x' || a[i + 1] == 'X')) {
                i += 2;
                continue;
            }
            // The cast matters: a plain char may be negative for bytes above 127, and isxdigit is
            // undefined for such values.
            if (!std::isxdigit(static_cast<unsigned char>(a[i]))) {
                bad = arg;
                return std::nullopt;
            }
            digits += a[i++];
        }
        if (digits.size() % 2 != 0) {
            bad = arg;
            return std::nullopt;
        }
        for (std::size_t k = 0; k < digits.size(); k += 2) {
            unsigned v = 0;
            // Cannot fail here, as the digits were checked one by one and their count is even.
            // "F04110" gives the bytes 240, 65 and 16.
            std::from_chars(digits.data() + k, digits.data() + k + 2, v, 16);
            bytes.push_back(static_cast<std::uint8_t>(v));
        }
    }
    return bytes;
}

// Names go before numbers, so a destination whose name looks like a number is found by that name.
// With several of the same name the first one is taken.
std::shared_ptr<RMIDIEndpoint> findDestination(RMIDI& midi, const std::string& nameOrID) {
    for (const auto& d : midi.destinations())
        if (d->name() == nameOrID) return d;
    // Wider than an ID, so that unsigned spellings fit: 4294967295 is read in full and then
    // becomes -1.
    std::int64_t id = 0;
    std::string_view s = nameOrID;
    int base = 10;
    // A bare "0x" is too short for this branch; read as decimal it stops at the x and is refused
    // below.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), id, base);
    // The whole text must be a number, so "12ab" is refused. Zero is not accepted as an ID.
    if (ec != std::errc() || end != s.data() + s.size() || id == 0) return nullptr;
    // Unique IDs are stored signed; a hex or unsigned spelling names the same 32 bits.
    return midi.destinationForUID(static_cast<std::int32_t>(static_cast<std::uint32_t>(id)));
}

// Goes through all checks that need no MIDI client before opening one. Any argument that is not
// --to counts as hexadecimal, so a mistyped option is reported as bad bytes; of several --to the
// last wins.
int send(CliContext& cli, const std::vector<std::string>& args) {
    std::string to;
    std::vector<std::string> hex;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--to") {
            if (i + 1 >= args.size()) return cli.usageError("--to needs a destination name or unique ID");
            to = args[++i];
        } else if (args[i].rfind("--to=", 0) == 0) {
            // Skips the 5 characters of "--to="; an empty rest is caught by the test after the
            // loop.
            to = args[i].substr(5);
        } else {
            hex.push_back(args[i]);
        }
    }
    if (to.empty()) return cli.usageError("send needs --to NAME_OR_ID");
    std::string bad;
    auto bytes = parseHex(hex, bad);
    if (!bytes) return cli.usageError("\"" + bad + "\" is not a list of two-digit hexadecimal bytes");
    if (bytes->empty()) return cli.usageError("send needs the bytes to send, in hexadecimal");
    // Tested before openMidi, so no client is made while output is switched off.
    if (!cli.settings().boolForKey(keys::midiOn))
        return cli.failure("MIDI output is switched off (OD_midiOn)");

    RMIDI& midi = openMidi(cli);
    auto dest = findDestination(midi, to);
    if (!dest)
        return cli.failure("no MIDI destination named or numbered \"" + to +
                           "\" (see ondrelle-cli midi list)");
    dest->useOutPort("synth");
    if (!dest->isConnected() || !dest->sendMIDI(RMIDIMsg::rawData(*bytes)))
        return cli.failure("the bytes could not be sent to \"" + dest->name() + "\"");
    // The process ends after the command, so returning at once could lose bytes still waiting to
    // go out.
    if (!midi.backend().waitUntilSent(2.0)) return cli.failure("the bytes did not leave in time");
    return kExitOk;
}

int runMidi(CliContext& cli, const std::vector<std::string>& args) {
    if (args.empty()) return cli.usageError(std::string("usage: ") + kUsage);
    // The arguments without the subcommand word; the empty case was handled above, so begin() + 1
    // is valid.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "list") {
        if (!rest.empty()) return cli.usageError("list takes no arguments");
        return list(cli);
    }
    if (args[0] == "send") return send(cli, rest);
    return cli.usageError("unknown midi command \"" + args[0] + "\"");
}

const CliRegistrar registerMidi{
    {"midi", "Lists the MIDI endpoints or sends raw bytes to one", kUsage, runMidi}};

} // namespace
} // namespace ondrelle::cli
