// The ALSA backend's packet-to-event encoding, on bytes (no sequencer device needed).
#include "MidiTestSupport.h"
#include "midi/alsa/AlsaEventEncoder.h"

#include <alsa/asoundlib.h>

using namespace ondrelle;
using ondrelle::test::Bytes;

namespace {

struct Encoded {
    int type;
    bool variable;
    std::uint64_t timeStamp;
    Bytes bytes; ///< the event decoded back by ALSA's own decoder
};

/// Encodes the list and decodes every event back into MIDI bytes.
std::vector<Encoded> encode(AlsaEventEncoder& encoder, const RMIDIPacketList& list, bool* ok = nullptr,
                            std::string* problem = nullptr) {
    snd_midi_event_t* decoder = nullptr;
    EXPECT_GE(snd_midi_event_new(8192, &decoder), 0);
    snd_midi_event_no_status(decoder, 1);
    std::vector<Encoded> out;
    const bool result = encoder.encode(
        list,
        [&](snd_seq_event_t& ev, std::uint64_t t) {
            std::vector<unsigned char> buf(8192);
            const long n = snd_midi_event_decode(decoder, buf.data(), static_cast<long>(buf.size()), &ev);
            out.push_back(
                {ev.type, snd_seq_ev_is_variable(&ev), t, Bytes(buf.begin(), buf.begin() + std::max(n, 0L))});
            return true;
        },
        problem);
    if (ok) *ok = result;
    snd_midi_event_free(decoder);
    return out;
}

TEST(AlsaEncoding, EachMessageIsOneSequencerEventAndSysexOneVariableEvent) {
    AlsaEventEncoder encoder;
    ASSERT_TRUE(encoder.ok());
    Bytes dump(4000, 0x2A);
    dump.front() = 0xF0;
    dump.back() = 0xF7;
    RMIDIPacketList list;
    list.add(0, Bytes{0x90, 0x3C, 0x7F, 0x3E, 0x7F, 0x80, 0x3C, 0x00, 0xF8, 0xC3, 0x05});
    list.add(11, dump);
    list.add(12, Bytes{0xB0, 0x07, 0xFD, 0x64, 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7, 0xE0, 0x00, 0x40});
    bool ok = false;
    const auto events = encode(encoder, list, &ok);
    ASSERT_TRUE(ok);
    const std::vector<std::tuple<int, std::uint64_t, Bytes>> want = {
        {SND_SEQ_EVENT_NOTEON, 0, {0x90, 0x3C, 0x7F}},
        {SND_SEQ_EVENT_NOTEON, 0, {0x90, 0x3E, 0x7F}},
        {SND_SEQ_EVENT_NOTEOFF, 0, {0x80, 0x3C, 0x00}},
        {SND_SEQ_EVENT_CLOCK, 0, {0xF8}},
        {SND_SEQ_EVENT_PGMCHANGE, 0, {0xC3, 0x05}},
        {SND_SEQ_EVENT_SYSEX, 11, dump},
        // FD has no sequencer event; the control change around it stays whole.
        {SND_SEQ_EVENT_CONTROLLER, 12, {0xB0, 0x07, 0x64}},
        {SND_SEQ_EVENT_SYSEX, 12, {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}},
        {SND_SEQ_EVENT_PITCHBEND, 12, {0xE0, 0x00, 0x40}},
    };
    ASSERT_EQ(events.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].type, std::get<0>(want[i]));
        EXPECT_EQ(events[i].variable, std::get<0>(want[i]) == SND_SEQ_EVENT_SYSEX);
        EXPECT_EQ(events[i].timeStamp, std::get<1>(want[i]));
        EXPECT_EQ(events[i].bytes, std::get<2>(want[i]));
    }

    // Bytes that make no complete message give no event, and say why.
    RMIDIPacketList bad;
    bad.add(0, Bytes{0xC0, 0x01, 0x90, 0x3C});
    std::string problem;
    EXPECT_TRUE(encode(encoder, bad, &ok, &problem).empty());
    EXPECT_FALSE(ok);
    EXPECT_EQ(problem, "message 90 cut short by the end of packet 1");
    // The encoder is left clean for the next list.
    RMIDIPacketList after;
    after.add(0, Bytes{0xC0, 0x02});
    const auto again = encode(encoder, after, &ok);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].bytes, (Bytes{0xC0, 0x02}));
}

} // namespace
