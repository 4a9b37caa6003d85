/*
 * Builds short MIDI messages as byte arrays and puts them into the packet list of a new RMIDIMsg,
 * which is returned by value and read through pktlist(). The channel message builders pass their
 * arguments through status() and data7(), so numbers out of range wrap instead of failing;
 * rawData() takes its bytes as they are. Timestamp 0 means at once, and noteVelocityDuration()
 * alone stamps a later time.
 */
#include "midi/RMIDIMsg.h"

#include "midi/HostTime.h"

#include <array>

namespace ondrelle {
namespace {
// Channels count from 0: status(0x90, 17) keeps the low four bits of 17 and gives 0x91.
std::uint8_t status(int base, int channel) {
    return static_cast<std::uint8_t>(base | (channel & 0x0F));
}
std::uint8_t data7(int v) {
    return static_cast<std::uint8_t>(v & 0x7F);
}
} // namespace

RMIDIMsg RMIDIMsg::programChange(int channel, int program) {
    RMIDIMsg m;
    const std::array<std::uint8_t, 2> b{status(0xC0, channel), data7(program)};
    m.pktlist_.add(0, b);
    return m;
}

RMIDIMsg RMIDIMsg::controlValue(int channel, int controller, int value) {
    RMIDIMsg m;
    const std::array<std::uint8_t, 3> b{status(0xB0, channel), data7(controller), data7(value)};
    m.pktlist_.add(0, b);
    return m;
}

RMIDIMsg RMIDIMsg::noteonVelocity(int channel, int note, int velocity) {
    RMIDIMsg m;
    const std::array<std::uint8_t, 3> b{status(0x90, channel), data7(note), data7(velocity)};
    m.pktlist_.add(0, b);
    return m;
}

RMIDIMsg RMIDIMsg::noteoff(int channel, int note) {
    RMIDIMsg m;
    const std::array<std::uint8_t, 3> b{status(0x80, channel), data7(note), 0};
    m.pktlist_.add(0, b);
    return m;
}

RMIDIMsg RMIDIMsg::noteVelocityDuration(int channel, int note, int velocity, std::uint16_t durationMs,
                                        std::uint64_t now) {
    RMIDIMsg m;
    const std::array<std::uint8_t, 3> on{status(0x90, channel), data7(note), data7(velocity)};
    const std::array<std::uint8_t, 3> off{status(0x80, channel), data7(note), 0};
    // The duration is widened to 64 bits before it is multiplied: 5,000 ms is 5,000,000,000 ns,
    // which no longer fits 32 bits.
    const std::uint64_t offTime =
        now + ODConvertNanosToHostTime(static_cast<std::uint64_t>(durationMs) * 1'000'000u);
    m.pktlist_.add(0, on);
    m.pktlist_.add(offTime, off);
    return m;
}

RMIDIMsg RMIDIMsg::rawData(std::span<const std::uint8_t> bytes) {
    RMIDIMsg m;
    m.pktlist_.add(0, bytes);
    return m;
}

} // namespace ondrelle
