// Live test of the ALSA sequencer backend; it needs /dev/snd/seq and is skipped without it.
#include "TestEnvironment.h"
#include "midi/HostTime.h"
#include "midi/RMIDI.h"
#include "midi/alsa/AlsaMidiBackend.h"
#include "util/Defaults.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>

using namespace ondrelle;

namespace {

using Bytes = std::vector<std::uint8_t>;

/// A sequencer client of the test's own with one writable port; it reads what arrives.
struct AlsaReceiver {
    // The client is opened non-blocking so that next() can keep its own deadline. If opening
    // fails, port stays -1, which the test checks before it goes on.
    AlsaReceiver() {
        if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) return;
        snd_seq_set_client_name(seq, "OndrelleTestSynth");
        port = snd_seq_create_simple_port(seq, "X1 in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                          SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        snd_midi_event_new(256, &decoder);
        // Turns running status off in the decoder, so each decoded message starts with its status
        // byte and can be compared whole.
        snd_midi_event_no_status(decoder, 1);
    }
    ~AlsaReceiver() {
        if (decoder) snd_midi_event_free(decoder);
        if (seq) snd_seq_close(seq);
    }
    /// Reads one event's bytes and the time it arrived (steady clock), waiting up to `ms`.
    bool next(Bytes& bytes, std::chrono::steady_clock::time_point& at, int ms) {
        // The queue is polled about every 200 microseconds until the deadline, so an arrival time
        // can be late by roughly one such sleep.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < deadline) {
            snd_seq_event_t* ev = nullptr;
            if (snd_seq_event_input(seq, &ev) >= 0 && ev) {
                at = std::chrono::steady_clock::now();
                // System exclusive data is copied straight from the event, as the 4000-byte dump
                // would not fit the 256-byte buffer that the decoder path uses.
                if (ev->type == SND_SEQ_EVENT_SYSEX) {
                    // One variable-length event holds the whole message.
                    const auto* p = static_cast<const std::uint8_t*>(ev->data.ext.ptr);
                    bytes.assign(p, p + ev->data.ext.len);
                    return true;
                }
                unsigned char buf[256];
                const long n = snd_midi_event_decode(decoder, buf, sizeof buf, ev);
                // Events with no MIDI form, such as a notice of a new subscription, are passed
                // over and the wait goes on.
                if (n <= 0) continue;
                bytes.assign(buf, buf + n);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }
    snd_seq_t* seq = nullptr;
    int port = -1;
    snd_midi_event_t* decoder = nullptr;
};

TEST(AlsaLive, SendsOnTimeAndReportsSetupChanges) {
    if (!alsaSequencerPresent())
        GTEST_SKIP() << "no ALSA sequencer device (/dev/snd/seq): live ALSA test skipped";
    // The receiver's port exists before RMIDI is first asked for, so it can be found among the
    // destinations without waiting for a setup change.
    AlsaReceiver rx;
    ASSERT_TRUE(rx.seq && rx.port >= 0);

    fakes::TempHome home;
    auto clock = std::make_unique<SteadyClock>();
    auto loop = std::make_unique<QueueEventLoop>(*clock);
    // Kept because the loop is about to move into the context, while the test must still run it at
    // the end. Moving the pointer leaves the loop, and the clock it refers to, where they are.
    QueueEventLoop* loopRef = loop.get();
    Context::Ports ports;
    ports.clock = std::move(clock);
    ports.eventLoop = std::move(loop);
    ports.ui = std::make_unique<fakes::ScriptedUserInterface>();
    Context context(std::move(ports), home.path() / "settings.plist");
    Context::Scope scope(context);
    registerApplicationDefaults(context.settings());
    context.settings().setOverride("OD_midiBackend", Value("alsa"));

    RMIDI& midi = Context::current().instance<RMIDI>();
    // A backend that cannot open is replaced by the virtual one, so the name is checked before
    // anything is sent.
    ASSERT_EQ(midi.clientRef(), "alsa");
    std::shared_ptr<RMIDIEndpoint> dest;
    for (const auto& d : midi.destinations())
        if (d->name() == "X1 in") dest = d;
    ASSERT_TRUE(dest);
    EXPECT_EQ(dest->uid(), RMIDIUniqueIDFor("OndrelleTestSynth", "X1 in"));
    dest->useOutPort("synth");

    ASSERT_TRUE(dest->sendMIDI(RMIDIMsg::programChange(4, 7)));
    // The note lasts 20 ms, so its note-off is due after the system exclusive message sent next.
    // The reads below therefore expect note-on, the message, then note-off.
    ASSERT_TRUE(dest->sendMIDI(
        RMIDIMsg::noteVelocityDuration(4, 60, 100, 20, ODGetCurrentHostTime(Context::current().clock()))));
    ASSERT_TRUE(dest->sendMIDI(RMIDIMsg::rawData(Bytes{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7})));
    Bytes b;
    std::chrono::steady_clock::time_point on, off, t;
    ASSERT_TRUE(rx.next(b, t, 1000));
    EXPECT_EQ(b, (Bytes{0xC4, 7}));
    ASSERT_TRUE(rx.next(b, on, 1000));
    EXPECT_EQ(b, (Bytes{0x94, 60, 100}));
    ASSERT_TRUE(rx.next(b, t, 1000));
    EXPECT_EQ(b, (Bytes{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}));
    ASSERT_TRUE(rx.next(b, off, 1000));
    EXPECT_EQ(b, (Bytes{0x84, 60, 0}));
    const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(off - on).count();
    // The bounds leave room around the 20 ms: 5 less for polling jitter, 20 more for a loaded
    // machine.
    EXPECT_GE(gap, 15);
    EXPECT_LE(gap, 40);

    // One sequencer event per message, running status written out, a long dump as one event.
    Bytes dump(4000, 0x33);
    dump.front() = 0xF0;
    dump.back() = 0xF7;
    // One packet with three messages: the second note-on (3E 7F) relies on the running status 90,
    // and the receiver must see that byte written out.
    ASSERT_TRUE(dest->sendMIDI(RMIDIMsg::rawData(Bytes{0x90, 0x3C, 0x7F, 0x3E, 0x7F, 0x80, 0x3C, 0x00})));
    ASSERT_TRUE(dest->sendMIDI(RMIDIMsg::rawData(dump)));
    for (const Bytes& want :
         {Bytes{0x90, 0x3C, 0x7F}, Bytes{0x90, 0x3E, 0x7F}, Bytes{0x80, 0x3C, 0x00}, dump}) {
        ASSERT_TRUE(rx.next(b, t, 1000));
        EXPECT_EQ(b, want);
    }
    EXPECT_FALSE(dest->sendMIDI(RMIDIMsg::rawData(Bytes{0x3C, 0x7F}))) << "a data byte without status";

    int changes = 0;
    // The observer is added only now, so the count starts from zero for the port created next.
    auto sub =
        context.notifications().addObserver("RMIDISetupChanged", [&](const Notification&) { ++changes; });
    snd_seq_create_simple_port(rx.seq, "X1 extra", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                               SND_SEQ_PORT_TYPE_MIDI_GENERIC);
    // The notification arrives through the event loop, so the loop has to be turned; it stops at
    // the first change or after 3 seconds.
    EXPECT_TRUE(loopRef->runUntil([&] { return changes > 0; }, 3.0));
}

} // namespace
