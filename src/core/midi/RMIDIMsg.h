#pragma once
#include "midi/RMIDIPacketList.h"

#include <atomic>
#include <cstdint>
#include <span>

namespace ondrelle {

class Context;

/// The values the input read procedure needs, read on the backend's thread: the program-wide
/// channel (the front window's, which auditions go out on) and whether the active device has a
/// synth port. One per context.
class RMIDIThreadState {
public:
    explicit RMIDIThreadState(Context&) {}
    /// Makes the channel 0 to 15 (other values are masked to 4 bits).
    void setChannel(int c) { channel.store(c & 0x0F); }
    std::atomic<int> channel{0};
    std::atomic<bool> synthPortChosen{false};
};

/// Packet lists of single messages. Channel messages go on the channel given (masked to 4 bits);
/// data bytes are masked to 7 bits (a set high bit would turn a data byte into a status byte).
class RMIDIMsg {
public:
    /// One packet: 0xC0+ch, p.
    [[nodiscard]] static RMIDIMsg programChange(int channel, int program);
    /// One packet: 0xB0+ch, c, v.
    [[nodiscard]] static RMIDIMsg controlValue(int channel, int controller, int value);
    /// One packet: 0x90+ch, n, v.
    [[nodiscard]] static RMIDIMsg noteonVelocity(int channel, int note, int velocity);
    /// One packet: 0x80+ch, n, 0.
    [[nodiscard]] static RMIDIMsg noteoff(int channel, int note);
    /// Two packets: the note-on at once, the note-off stamped `durationMs` after the host time
    /// `now`.
    [[nodiscard]] static RMIDIMsg noteVelocityDuration(int channel, int note, int velocity,
                                                       std::uint16_t durationMs, std::uint64_t now);
    /// The bytes unchanged, at once. One packet up to 65535 bytes (longer messages continue in
    /// further packets of the same timestamp): a system-exclusive message is never truncated.
    [[nodiscard]] static RMIDIMsg rawData(std::span<const std::uint8_t> bytes);

    [[nodiscard]] const RMIDIPacketList& pktlist() const { return pktlist_; }

private:
    RMIDIMsg() = default;
    RMIDIPacketList pktlist_;
};

} // namespace ondrelle
