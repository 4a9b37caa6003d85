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

TEST(PlayerJackLive, PlaysTheTuneWithItsTimingAndSilencesAtTheEnd) {
    if (fakes::JackTestServer::jackdPath().empty())
        GTEST_SKIP() << "jackd is not installed: live test skipped";
    fakes::JackTestServer server;
    ASSERT_TRUE(server.running()) << server.whyNot();
    fakes::JackTestReceiver receiver(server.name(), "X1", "midi_in");
    ASSERT_TRUE(receiver.ok());
    {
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

        RMIDI& midi = RMIDI::sharedInstance();
        ASSERT_EQ(midi.clientRef(), "jack");
        std::shared_ptr<RMIDIEndpoint> dest;
        for (const auto& d : midi.destinations())
            if (d->name() == "X1:midi_in") dest = d;
        ASSERT_TRUE(dest);
        dest->useOutPort("synth");
        fakes::FakeMidiDevice device("X1");
        GlobalPrefs::sharedInstance().setActiveSynth(&device);
        device.devicePrefs().setSynthPort(dest);
        GlobalPrefs::sharedInstance().setTempo(0.5f);
        RMIDIMsg::setChannel(5);

        // Three notes of 100 ms at 480 ticks a quarter (96 ticks = 100 ms), from 1 s on.
        fakes::SMFWriter w(1);
        w.track();
        w.track().note(960, 1056, 0, 60).note(1056, 1152, 0, 62).note(1152, 1248, 0, 64);
        w.write(home.path() / "Scale.mid");
        MIDIFilePlayer& player = MIDIFilePlayer::sharedInstance();
        ASSERT_TRUE(player.userAddedNewFile(home.path() / "Scale.mid"));

        context.notifications().post("PlayMIDIFile");
        ASSERT_TRUE(player.isPlaying());
        ASSERT_TRUE(receiver.waitFor(6, 3s)) << receiver.count();
        const std::uint8_t notes[6] = {60, 60, 62, 62, 64, 64};
        const std::uint8_t vels[6] = {100, 0, 100, 0, 100, 0};
        for (std::size_t i = 0; i < 6; ++i) {
            const auto& e = receiver.event(i);
            ASSERT_EQ(e.size, 3);
            EXPECT_EQ(e.bytes[0], 0x95) << i;
            EXPECT_EQ(e.bytes[1], notes[i]) << i;
            EXPECT_EQ(e.bytes[2], vels[i]) << i;
        }
        // At tempo 0.5 the 100 ms steps become 50 ms: 2400 frames at 48 kHz, within a period.
        for (std::size_t i = 2; i < 6; i += 2) {
            const auto step =
                static_cast<std::int64_t>(receiver.event(i).frame - receiver.event(i - 2).frame);
            EXPECT_NEAR(step, 2400, 256 + 48) << i;
        }
        // The end check notices the end within half a second and the note-offs follow.
        EXPECT_TRUE(loopRef.runUntil([&] { return !player.isPlaying(); }, 3.0));
        ASSERT_TRUE(receiver.waitFor(6 + 128, 3s)) << receiver.count();
        EXPECT_EQ(receiver.event(6).bytes[0], 0x85);
        EXPECT_EQ(receiver.event(6 + 127).bytes[1], 127);
    }
}

} // namespace
