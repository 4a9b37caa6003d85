/*
 * Builds single MIDI messages as packet lists that RMIDIEndpoint::sendMIDI can pass on. Channel
 * messages read the channel from the current context while they are built, so a later setChannel
 * does not alter a finished message.
 */
#include "midi/RMIDIMsg.h"

#include "midi/HostTime.h"
#include "ui/Context.h"

#include <array>

namespace ondrelle {
namespace {
// The base must have a zero low nibble because the channel is ORed into it: 0x90 on channel 3
// gives 0x93.
std::uint8_t status(int base) {
    return static_cast<std::uint8_t>(base | RMIDIMsg::channel());
}
std::uint8_t data7(int v) {
    return static_cast<std::uint8_t>(v & 0x7F);
}
} // namespace

void RMIDIMsg::setChannel(int channel) {
    // Masking before the store keeps every reader within 0 to 15; 16 becomes 0 and -1 becomes 15.
    Context::current().instance<RMIDIThreadState>().channel.store(channel & 0x0F);
}

int RMIDIMsg::channel() {
    return Context::current().instance<RMIDIThreadState>().channel.load();
}

RMIDIMsg RMIDIMsg::programChange(int program) {
    RMIDIMsg m;
    const std::array<std::uint8_t, 2> b{status(0xC0), data7(program)};
    m.pktlist_.add(0, b);
    return m;
}

RMIDIMsg RMIDIMsg::controlValue(int controller, int value) {
    RMIDIMsg m;
    const std::array<std::uint8_t, 3> b{status(0xB0), data7(controller), data7(value)};
    m.pktlist_.add(0, b);
    return m;
}

RMIDIMsg RMIDIMsg::noteonVelocity(int note, int velocity) {
    RMIDIMsg m;
    const std::array<std::uint8_t, 3> b{status(0x90), data7(note), data7(velocity)};
    m.pktlist_.add(0, b);
    return m;
}

RMIDIMsg RMIDIMsg::noteoff(int note) {
    RMIDIMsg m;
    const std::array<std::uint8_t, 3> b{status(0x80), data7(note), 0};
    m.pktlist_.add(0, b);
    return m;
}

RMIDIMsg RMIDIMsg::noteVelocityDuration(int note, int velocity, std::uint16_t durationMs) {
    RMIDIMsg m;
    const std::array<std::uint8_t, 3> on{status(0x90), data7(note), data7(velocity)};
    const std::array<std::uint8_t, 3> off{status(0x80), data7(note), 0};
    // The cast widens the duration before the multiplication: 65535 ms is 65,535,000,000 ns, which
    // does not fit in 32 bits.
    const std::uint64_t offTime =
        ODGetCurrentHostTime() +
        ODConvertNanosToHostTime(static_cast<std::uint64_t>(durationMs) * 1'000'000u);
    m.pktlist_.add(0, on);
    m.pktlist_.add(offTime, off);
    return m;
}

RMIDIMsg RMIDIMsg::rawData(std::span<const std::uint8_t> bytes) {
    RMIDIMsg m;
    // An empty span still gives one packet, of length 0.
    m.pktlist_.add(0, bytes);
    return m;
}

} // namespace ondrelle
