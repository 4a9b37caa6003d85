// Feeds arbitrary bytes, cut into packets, to the splitter that turns packets into complete MIDI
// messages, and the messages through ALSA's encoder and decoder.
#include "midi/MidiMessages.h"
#include "midi/alsa/AlsaEventEncoder.h"

#include <alsa/asoundlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {
using ondrelle::midiDataLength;
using ondrelle::MidiMessageList;

// Every message is whole: a status byte and its data bytes, or F0, data bytes and F7.
void checkMessage(const MidiMessageList::Message& m) {
    const auto b = m.bytes;
    if (b.empty()) std::abort();
    const int length = midiDataLength(b[0]);
    if (length == -2) std::abort();
    if (length == -1) {
        if (b.size() < 2 || b.back() != 0xF7) std::abort();
        for (std::size_t i = 1; i + 1 < b.size(); ++i)
            if (b[i] & 0x80) std::abort();
        return;
    }
    if (b.size() != static_cast<std::size_t>(length) + 1) std::abort();
    for (std::size_t i = 1; i < b.size(); ++i)
        if (b[i] & 0x80) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Each packet: a length byte, then that many bytes (fewer at the end of the input).
    ondrelle::RMIDIPacketList list;
    std::size_t inputBytes = 0;
    for (std::size_t i = 0; i < size;) {
        const std::size_t n = std::min<std::size_t>(data[i], size - i - 1);
        list.add(i, std::span<const std::uint8_t>(data + i + 1, n));
        inputBytes += n;
        i += n + 1;
    }
    MidiMessageList messages;
    const bool ok = ondrelle::splitMidiMessages(list, messages);
    if (ok != messages.problem().empty()) std::abort();
    messages.forEach(checkMessage);
    // Running status written out adds at most one byte per input byte (program changes).
    if (messages.totalBytes() > 2 * inputBytes) std::abort();
    if (!ok) return 0;

    // ALSA's encoder makes one event per message, and its decoder gives the message back.
    static ondrelle::AlsaEventEncoder encoder;
    snd_midi_event_t* decoder = nullptr;
    if (snd_midi_event_new(256, &decoder) < 0) return 0;
    snd_midi_event_no_status(decoder, 1);
    std::size_t index = 0;
    std::vector<unsigned char> buf(65536);
    const bool encoded = encoder.encode(list, [&](snd_seq_event_t& ev, std::uint64_t) {
        while (index < messages.size() && messages[index].bytes.size() == 1 &&
               (messages[index].bytes[0] == 0xF9 || messages[index].bytes[0] == 0xFD))
            ++index; // no sequencer event for these
        if (index >= messages.size()) std::abort();
        const auto want = messages[index++].bytes;
        if (ev.type == SND_SEQ_EVENT_SYSEX) {
            const auto* p = static_cast<const std::uint8_t*>(ev.data.ext.ptr);
            if (ev.data.ext.len != want.size() || !std::equal(want.begin(), want.end(), p)) std::abort();
            return true;
        }
        const long n = snd_midi_event_decode(decoder, buf.data(), static_cast<long>(buf.size()), &ev);
        if (n != static_cast<long>(want.size()) || !std::equal(want.begin(), want.end(), buf.begin()))
            std::abort();
        return true;
    });
    snd_midi_event_free(decoder);
    if (!encoded) std::abort();
    return 0;
}
