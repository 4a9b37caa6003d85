// The audition player on a private JACK server (dummy driver): the scheduled notes arrive with
// the tune's timing scaled by the tempo, and the end of playback sends the note-offs.
#include "FakeMidiDevice.h"
#include "JackTestServer.h"
#include "SMFWriter.h"
#include "TestEnvironment.h"
#include "midi/GlobalPrefs.h"
#include "midi/MIDIFilePlayer.h"
#include "midi/RMIDI.h"
#include "midi/RMIDIMsg.h"
#include "midi/SynthPrefs.h"
#include "util/Defaults.h"

#include <gtest/gtest.h>

using namespace ondrelle;
using namespace std::chrono_literals;

namespace {

/// The scenario on a fresh server; the empty string when everything arrived as it should, else
/// what went wrong and what arrived.
std::string playOnce() {
    // Synchronous, so a client that runs late on a loaded machine delays the period rather than
    // missing it (a missed period would hold the notes back: lateness that is not the player's).
    fakes::JackTestServer server(48000, 256, true);
    if (!server.running()) return "no server: " + server.whyNot();
    fakes::JackTestReceiver receiver(server.name(), "X1", "midi_in");
    if (!receiver.ok()) return "no receiving client";
    fakes::TempHome home;
    auto clock = std::make_unique<SteadyClock>(); // JACK runs on real time
    auto loop = std::make_unique<QueueEventLoop>(*clock);
    QueueEventLoop& loopRef = *loop;
    Context::Ports ports;
    ports.clock = std::move(clock);
    ports.eventLoop = std::move(loop);
    ports.ui = std::make_unique<fakes::ScriptedUserInterface>();
    Context context(std::move(ports), home.path() / "settings.plist");
    Context::Scope scope(context);
    registerApplicationDefaults(context.settings());
    context.settings().setOverride("OD_midiBackend", Value("jack"));

    RMIDI& midi = Context::current().instance<RMIDI>();
    if (midi.clientRef() != "jack") return "not on the JACK backend";
    std::shared_ptr<RMIDIEndpoint> dest;
    for (const auto& d : midi.destinations())
        if (d->name() == "X1:midi_in") dest = d;
    if (!dest) return "no destination X1:midi_in";
    dest->useOutPort("synth");
    fakes::FakeMidiDevice device("X1");
    Context::current().instance<GlobalPrefs>().setActiveSynth(&device);
    device.devicePrefs().setSynthPort(dest);
    Context::current().instance<GlobalPrefs>().setTempo(0.5f);
    Context::current().instance<RMIDIThreadState>().setChannel(5);

    // Three notes of 100 ms at 480 ticks a quarter (96 ticks = 100 ms), from 1 s on.
    fakes::SMFWriter w(1);
    w.track();
    w.track().note(960, 1056, 0, 60).note(1056, 1152, 0, 62).note(1152, 1248, 0, 64);
    w.write(home.path() / "Scale.mid");
    MIDIFilePlayer& player = Context::current().instance<MIDIFilePlayer>();
    if (!player.userAddedNewFile(home.path() / "Scale.mid")) return "the tune was not added";

    context.notifications().post("PlayMIDIFile");
    if (!player.isPlaying()) return "not playing";
    const bool ended = loopRef.runUntil([&] { return !player.isPlaying(); }, 3.0);
    receiver.waitFor(6 + 128, 3s);

    std::string got;
    for (std::size_t i = 0; i < receiver.count() && i < 8; ++i) {
        const auto& e = receiver.event(i);
        got += " " + std::to_string(e.frame) + ":" + std::to_string(e.bytes[0]) + "/" +
               std::to_string(e.bytes[1]) + "/" + std::to_string(e.bytes[2]);
    }
    if (!ended) return "playback did not end;" + got;
    if (receiver.count() != 6 + 128) return "received " + std::to_string(receiver.count()) + " events;" + got;
    const std::uint8_t notes[6] = {60, 60, 62, 62, 64, 64};
    const std::uint8_t vels[6] = {100, 0, 100, 0, 100, 0};
    for (std::size_t i = 0; i < 6; ++i) {
        const auto& e = receiver.event(i);
        if (e.size != 3 || e.bytes[0] != 0x95 || e.bytes[1] != notes[i] || e.bytes[2] != vels[i])
            return "wrong event " + std::to_string(i) + ";" + got;
    }
    // At tempo 0.5 the 100 ms steps become 50 ms, within a millisecond (48 frames at 48 kHz).
    // The step is measured in JACK time, each note's frame by the mapping of the period it came
    // in: JACK re-estimates how long a period lasts every period, more so on a loaded machine,
    // so the frame count between two notes varies with that estimate while their times do not.
    for (std::size_t i = 2; i < 6; i += 2) {
        const double step = fakes::JackTestReceiver::timeOf(receiver.event(i)) -
                            fakes::JackTestReceiver::timeOf(receiver.event(i - 2));
        if (std::abs(step - 50'000) > 1'000)
            return "step of " + std::to_string(step) + " us before event " + std::to_string(i) + ";" + got;
    }
    for (int n = 0; n < 128; ++n) {
        const auto& e = receiver.event(6 + static_cast<std::size_t>(n));
        if (e.bytes[0] != 0x85 || e.bytes[1] != n || e.bytes[2] != 0)
            return "wrong note-off " + std::to_string(n);
    }
    return {};
}

TEST(PlayerJackLive, PlaysTheTuneWithItsTimingAndSilencesAtTheEnd) {
    if (fakes::JackTestServer::jackdPath().empty())
        GTEST_SKIP() << "jackd is not installed: live test skipped";
    const std::string why = playOnce();
    EXPECT_TRUE(why.empty()) << why;
}

} // namespace
