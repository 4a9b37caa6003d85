/*
 * Turns a packet list into ALSA sequencer events and hands them one by one to the caller's sink.
 * encode() first splits the whole list into messages_, then makes the encoder's buffer large
 * enough, and then encodes message by message. The encoder, its buffer and messages_ are reused
 * from call to call, so one object serves one encode() at a time.
 */
#include "midi/alsa/AlsaEventEncoder.h"

#include <alsa/asoundlib.h>

namespace ondrelle {

namespace {
constexpr std::size_t kInitialBuffer = 256;
}

AlsaEventEncoder::AlsaEventEncoder() {
    if (snd_midi_event_new(kInitialBuffer, &encoder_) < 0)
        encoder_ = nullptr;
    else
        bufferSize_ = kInitialBuffer;
}

AlsaEventEncoder::~AlsaEventEncoder() {
    if (encoder_) snd_midi_event_free(encoder_);
}

bool AlsaEventEncoder::encode(const RMIDIPacketList& packets, const EventSink& sink, std::string* problem) {
    if (!encoder_) {
        if (problem) *problem = "no MIDI event encoder";
        return false;
    }
    if (!splitMidiMessages(packets, messages_)) {
        if (problem) *problem = messages_.problem();
        return false;
    }
    // The encoder hands out a system exclusive message in pieces of its buffer's size: a buffer
    // as long as the longest message makes every one a single event.
    if (messages_.longest() > bufferSize_) {
        if (snd_midi_event_resize_buffer(encoder_, messages_.longest()) < 0) {
            if (problem) *problem = "no memory for a system exclusive message";
            return false;
        }
        // Noted after a successful resize, so a failed one is tried again next time. The buffer
        // does not shrink: after a 6,000-byte message it stays at 6,000.
        bufferSize_ = messages_.longest();
    }
    for (std::size_t i = 0; i < messages_.size(); ++i) {
        const MidiMessageList::Message m = messages_[i];
        // Each message starts from a fresh encoder state, so nothing left from the previous one,
        // such as its status byte, can affect it.
        snd_midi_event_reset_encode(encoder_);
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        const long used =
            snd_midi_event_encode(encoder_, m.bytes.data(), static_cast<long>(m.bytes.size()), &ev);
        if (used < 0 || ev.type == SND_SEQ_EVENT_NONE) {
            if (m.bytes.size() == 1 && (m.bytes[0] == 0xF9 || m.bytes[0] == 0xFD)) continue;
            if (problem) *problem = "ALSA's encoder took no event from a message";
            return false;
        }
        // A stop by the sink leaves `problem` untouched; the caller has to remember that its own
        // sink refused.
        if (!sink(ev, m.timeStamp)) return false;
    }
    return true;
}

} // namespace ondrelle
