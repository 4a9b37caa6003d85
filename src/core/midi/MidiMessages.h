#pragma once
#include "midi/RMIDIPacketList.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ondrelle {

/// How many data bytes follow a status byte: 2 for note, key pressure, control and pitch bend
/// messages, song position; 1 for program change, channel pressure, time code quarter frame and
/// song select; 0 for tune request and the real-time bytes F8-FF. -1 for the start of a system
/// exclusive message (it runs to F7), -2 for what is no status of its own (a data byte, F7, the
/// undefined F4 and F5).
[[nodiscard]] constexpr int midiDataLength(std::uint8_t status) {
    if (status < 0x80) return -2;
    if (status < 0xF0) return (status & 0xE0) == 0xC0 ? 1 : 2;
    switch (status) {
    case 0xF0:
        return -1;
    case 0xF1:
    case 0xF3:
        return 1;
    case 0xF2:
        return 2;
    case 0xF6:
        return 0;
    case 0xF4:
    case 0xF5:
    case 0xF7:
        return -2;
    default:
        return 0; // F8-FF
    }
}

/// The complete MIDI messages of a packet list, in the order a receiver must see them, each with
/// the timestamp of the packet it began in. Reused from send to send, so that splitting does not
/// allocate once it has seen the largest message.
class MidiMessageList {
public:
    struct Message {
        std::uint64_t timeStamp = 0;
        std::span<const std::uint8_t> bytes;
    };

    [[nodiscard]] std::size_t size() const { return entries_.size(); }
    [[nodiscard]] bool empty() const { return entries_.empty(); }
    [[nodiscard]] Message operator[](std::size_t i) const {
        const Entry& e = entries_[i];
        return {e.timeStamp, std::span<const std::uint8_t>(bytes_.data() + e.offset, e.length)};
    }
    /// Bytes over all messages.
    [[nodiscard]] std::size_t totalBytes() const { return bytes_.size(); }
    /// The length of the longest message (0 when there is none).
    [[nodiscard]] std::size_t longest() const { return longest_; }
    /// What was wrong with the bytes when splitting failed; empty otherwise.
    [[nodiscard]] const std::string& problem() const { return problem_; }

    template <class F> void forEach(F&& fn) const {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            fn((*this)[i]);
    }

private:
    friend bool splitMidiMessages(const RMIDIPacketList& packets, MidiMessageList& out);
    struct Entry {
        std::uint64_t timeStamp;
        std::size_t offset;
        std::size_t length;
    };
    void clear();
    void add(std::uint64_t timeStamp, std::span<const std::uint8_t> bytes);
    bool fail(std::string problem);

    std::vector<std::uint8_t> bytes_;
    std::vector<Entry> entries_;
    std::vector<std::uint8_t> sysex_; ///< the system exclusive message being collected
    std::size_t longest_ = 0;
    std::string problem_;
};

/// Splits every packet of the list into complete messages, as one-message-per-event services
/// (JACK MIDI events, ALSA sequencer events) need them:
/// - running status is written out: every message starts with its status byte;
/// - a real-time byte (F8-FF) is a message of its own wherever it stands, even inside another
///   message, and goes before the message it interrupted; it leaves running status alone;
/// - a system exclusive message (F0 ... F7) is one message, even when it continues into the
///   following packets (as a long one does, with the timestamp of the packet it began in);
/// - running status does not carry from one packet into the next.
/// Bytes that make no complete message (a data byte with no status, a message cut short by a
/// status byte or by the end of its packet, a system exclusive message without F7, a stray F7,
/// the undefined F4 and F5) fail the whole list: `out` then holds what came before the fault and
/// `out.problem()` says what and where. An empty list or empty packets give no messages.
[[nodiscard]] bool splitMidiMessages(const RMIDIPacketList& packets, MidiMessageList& out);

} // namespace ondrelle
