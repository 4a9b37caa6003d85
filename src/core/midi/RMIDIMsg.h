#pragma once
#include "midi/RMIDIPacketList.h"

#include <atomic>
#include <cstdint>
#include <span>

namespace ondrelle {

class Context;

/// The values the input read procedure needs, read on the backend's thread: the class channel of
/// `RMIDIMsg` and whether the active device has a synth port. One per context.
class RMIDIThreadState {
public:
    explicit RMIDIThreadState(Context&) {}
    std::atomic<int> channel{0};
    std::atomic<bool> synthPortChosen{false};
};

/// Packet lists of single messages on the program-wide channel. Data bytes are masked to 7 bits
/// (a set high bit would turn a data byte into a status byte).
class RMIDIMsg {
public:
    /// The program-wide channel, 0 to 15 (other values are masked to 4 bits).
    static void setChannel(int channel);
    [[nodiscard]] static int channel();

    /// One packet: 0xC0+ch, p.
    [[nodiscard]] static RMIDIMsg programChange(int program);
    /// One packet: 0xB0+ch, c, v.
    [[nodiscard]] static RMIDIMsg controlValue(int controller, int value);
    /// One packet: 0x90+ch, n, v.
    [[nodiscard]] static RMIDIMsg noteonVelocity(int note, int velocity);
    /// One packet: 0x80+ch, n, 0.
    [[nodiscard]] static RMIDIMsg noteoff(int note);
    /// Two packets: the note-on at once, the note-off stamped `durationMs` after now.
    [[nodiscard]] static RMIDIMsg noteVelocityDuration(int note, int velocity, std::uint16_t durationMs);
    /// The bytes unchanged, at once. One packet up to 65535 bytes (longer messages continue in
    /// further packets of the same timestamp): a system-exclusive message is never truncated.
    [[nodiscard]] static RMIDIMsg rawData(std::span<const std::uint8_t> bytes);

    [[nodiscard]] const RMIDIPacketList& pktlist() const { return pktlist_; }

private:
    RMIDIMsg() = default;
    RMIDIPacketList pktlist_;
};

} // namespace ondrelle
