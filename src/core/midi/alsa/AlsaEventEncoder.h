#pragma once
#include "midi/MidiMessages.h"
#include "midi/RMIDIPacketList.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

struct snd_midi_event;
struct snd_seq_event;

namespace ondrelle {

/// Turns packet lists into sequencer events through ALSA's MIDI event encoder: one event per
/// complete message (the packets are split by `splitMidiMessages`), a system exclusive message as
/// one variable-length event however long it is. Needs no sequencer device.
class AlsaEventEncoder {
public:
    AlsaEventEncoder();
    ~AlsaEventEncoder();
    AlsaEventEncoder(const AlsaEventEncoder&) = delete;
    AlsaEventEncoder& operator=(const AlsaEventEncoder&) = delete;

    /// False when ALSA could not make its encoder.
    [[nodiscard]] bool ok() const { return encoder_ != nullptr; }

    /// Called with each event and the timestamp of its packet. A variable-length event's data
    /// lies in the encoder's buffer and is valid only during the call. Returning false stops.
    using EventSink = std::function<bool(snd_seq_event& event, std::uint64_t timeStamp)>;

    /// Encodes every message of the list, in order. The bytes are checked whole before the first
    /// event is handed on: bytes that make no complete message give no event at all, and
    /// `problem` says what was wrong. The undefined real-time bytes F9 and FD, which have no
    /// sequencer event, are passed over. False when the bytes were refused or the sink stopped.
    bool encode(const RMIDIPacketList& packets, const EventSink& sink, std::string* problem = nullptr);

private:
    snd_midi_event* encoder_ = nullptr;
    std::size_t bufferSize_ = 0;
    MidiMessageList messages_;
};

} // namespace ondrelle
