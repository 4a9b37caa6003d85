// ondrelle-cli audition: sends a bank and patch of a device document to a MIDI destination and
// optionally plays an audition tune through it, as selecting the patch in the editor does.
#include "CliCommand.h"

#include "app/OpenDevice.h"
#include "midi/GlobalPrefs.h"
#include "midi/MIDIFilePlayer.h"
#include "midi/ODMIDIFile.h"
#include "midi/RMIDI.h"
#include "midi/RMIDIMsg.h"
#include "midi/SynthPrefs.h"
#include "model/ODBank.h"
#include "model/ODPatch.h"
#include "model/ODSynth.h"
#include "util/SettingsKeys.h"
#include "util/Unicode.h"

#include <charconv>
#include <cmath>
#include <csignal>
#include <ctime>
#include <optional>
#include <ostream>

namespace ondrelle::cli {
namespace {

constexpr const char* kUsage = "audition DOC --bank NAME --patch PROGRAM [--to DEST] [--channel 1-16] "
                               "[--play FILE.mid] [--tempo T] [--transpose OCTAVES]";

std::optional<long long> parseInt(const std::string& s) {
    long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<double> parseReal(const std::string& s) {
    try {
        std::size_t used = 0;
        const double v = std::stod(s, &used);
        if (used != s.size()) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

/// Holds SIGINT and SIGTERM back while the command runs, so that an interrupted playback can
/// silence the synth before the program ends. The MIDI service's threads, made later, inherit
/// the mask, so the signals reach no other thread either.
class HeldSignals {
public:
    HeldSignals() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set_, &old_);
    }
    /// A signal that came and was not taken is delivered now, as it would have been.
    ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

    /// Waits until the clock has passed `until`; false when a held signal came first (it is
    /// taken, so it does not end the program).
    bool sleepUntil(const Clock& clock, std::uint64_t until) {
        for (std::uint64_t now = clock.nowNanos(); now <= until; now = clock.nowNanos()) {
            const std::uint64_t wait = std::min<std::uint64_t>(until - now + 1, 100'000'000);
            const timespec ts{0, static_cast<long>(wait)};
            if (sigtimedwait(&set_, nullptr, &ts) > 0) return false;
        }
        return true;
    }

private:
    sigset_t set_{};
    sigset_t old_{};
};

/// A destination by its display name, else by its unique ID (decimal or 0x hexadecimal).
std::shared_ptr<RMIDIEndpoint> findDestination(RMIDI& midi, const std::string& nameOrID) {
    for (const auto& d : midi.destinations())
        if (d->name() == nameOrID) return d;
    std::string_view s = nameOrID;
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    std::int64_t id = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), id, base);
    if (ec != std::errc() || end != s.data() + s.size() || id == 0) return nullptr;
    return midi.destinationForUID(static_cast<std::int32_t>(static_cast<std::uint32_t>(id)));
}

/// The bank of that name; without an exact match, the one bank whose name matches without
/// regard to case.
ODBankPtr findBank(const ODSynth& synth, const std::string& name) {
    for (const auto& b : synth.allBanks())
        if (b && b->name() == name) return b;
    ODBankPtr found;
    for (const auto& b : synth.allBanks()) {
        if (!b || !caseInsensitiveEquals(b->name(), name)) continue;
        if (found) return nullptr; // ambiguous
        found = b;
    }
    return found;
}

int runAudition(CliContext& cli, const std::vector<std::string>& args) {
    std::string doc, bankName, to, play;
    std::optional<long long> program, channel, transpose;
    std::optional<double> tempo;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (a == "--bank" || a == "--patch" || a == "--to" || a == "--channel" || a == "--play" ||
            a == "--tempo" || a == "--transpose") {
            const auto v = value();
            if (!v) return cli.usageError(a + " needs a value");
            if (a == "--bank")
                bankName = *v;
            else if (a == "--to")
                to = *v;
            else if (a == "--play")
                play = *v;
            else if (a == "--patch") {
                program = parseInt(*v);
                if (!program || *program < 0 || *program > 127)
                    return cli.usageError("--patch needs a program number 0-127");
            } else if (a == "--channel") {
                channel = parseInt(*v);
                if (!channel || *channel < 1 || *channel > 16) return cli.usageError("--channel needs 1-16");
            } else if (a == "--tempo") {
                tempo = parseReal(*v);
                if (!tempo || !std::isfinite(*tempo) || *tempo <= 0 || *tempo > 100)
                    return cli.usageError("--tempo needs a time scale above 0 (0.5 plays twice as fast)");
            } else {
                transpose = parseInt(*v);
                constexpr long long range = GlobalPrefs::kTranspositionRange;
                if (!transpose || *transpose < -range || *transpose > range)
                    return cli.usageError("--transpose needs a number of octaves from -" +
                                          std::to_string(range) + " to " + std::to_string(range));
            }
        } else if (!a.empty() && a[0] == '-') {
            return cli.usageError("unknown option \"" + a + "\"");
        } else if (doc.empty()) {
            doc = a;
        } else {
            return cli.usageError("audition takes one DOC");
        }
    }
    HeldSignals signals;
    if (doc.empty() || bankName.empty() || !program) return cli.usageError(std::string("usage: ") + kUsage);
    if (play.empty() && (tempo || transpose)) return cli.usageError("--tempo and --transpose need --play");

    // The tune is read first, so a bad file fails before anything is sent.
    std::unique_ptr<ODMIDIFile> tune;
    if (!play.empty()) {
        tune = std::make_unique<ODMIDIFile>();
        if (!tune->parseSMFAtPath(play)) return cli.failure("cannot read " + play + ": " + tune->lastError());
    }
    if (!cli.settings().boolForKey(keys::midiOn))
        return cli.failure("MIDI output is switched off (OD_midiOn)");

    OpenedDevice opened = openDeviceFile(cli.context, doc);
    if (!opened.synth) return cli.failure("cannot open " + doc + ": " + opened.error);
    if (!opened.ok) return cli.failure("cannot read " + doc + ": " + opened.error);
    ODSynth& synth = *opened.synth;
    const ODBankPtr bank = findBank(synth, bankName);
    if (!bank) return cli.failure("no bank named \"" + bankName + "\" in " + doc);
    ODPatchPtr patch;
    for (const auto& p : bank->patches())
        if (p && p->patchNum() == *program) {
            patch = p;
            break;
        }
    if (!patch)
        return cli.failure("bank \"" + bank->name() + "\" has no patch with program " +
                           std::to_string(*program));

    RMIDI& midi = cli.context.instance<RMIDI>();
    std::shared_ptr<RMIDIEndpoint> dest;
    if (!to.empty()) {
        dest = findDestination(midi, to);
        if (!dest)
            return cli.failure("no MIDI destination named or numbered \"" + to +
                               "\" (see ondrelle-cli midi list)");
    } else {
        dest = synth.prefs().synthPort();
        if (!dest)
            return cli.failure("no stored route for the model \"" + synth.model() +
                               "\"; give --to NAME_OR_ID (see ondrelle-cli midi list)");
    }
    dest->useOutPort("synth");
    if (!dest->isConnected()) return cli.failure("cannot send to \"" + dest->name() + "\"");
    synth.prefs().setSynthPort(dest);
    RMIDIThreadState& thread = cli.context.instance<RMIDIThreadState>();
    thread.setChannel(static_cast<int>(channel.value_or(1) - 1));

    bank->transmit(synth);
    synth.sendProgram(patch->patchNum());
    cli.out << "sent bank \"" << bank->name() << "\" and program " << patch->patchNum() << " (\""
            << patch->name() << "\") to \"" << dest->name() << "\" on channel " << channel.value_or(1)
            << "\n";

    if (tune) {
        MIDIFilePlayer::PlaybackOptions options;
        options.tempo = tempo.value_or(1.0);
        options.semitones = static_cast<int>(transpose.value_or(0)) * 12;
        options.channel = thread.channel;
        const auto last =
            MIDIFilePlayer::scheduleTune(tune->midiPacketList(), dest, options, cli.context.clock());
        if (last) {
            cli.out << "playing " << play << "\n";
            cli.out.flush();
            // The notes are scheduled; the tool stays until the last one has played. Stopped
            // early, it drops what is pending and silences the channel, as the player does.
            const bool played = signals.sleepUntil(cli.context.clock(), *last);
            // The last packets may still be on their way; silencing would drop them.
            if (played) (void)midi.backend().waitUntilSent(1.0);
            MIDIFilePlayer::silence(dest, options.channel);
            if (!played) {
                (void)midi.backend().waitUntilSent(2.0);
                return cli.failure("playback interrupted; the channel was silenced");
            }
        }
    }
    if (!midi.backend().waitUntilSent(5.0)) return cli.failure("the MIDI output did not leave in time");
    return kExitOk;
}

const CliRegistrar registerAudition{
    {"audition", "Sends a bank and patch of a device to a synth and plays a tune through it", kUsage,
     runAudition}};

} // namespace
} // namespace ondrelle::cli
