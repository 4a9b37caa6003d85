/*
 * Reads a program change from two text forms, writes it in both and sends it to a device. Both
 * readers store through setNum, and a number still at -1 keeps transmit from sending anything.
 */
#include "model/Pmsg.h"

#include "midi/MidiDevice.h"
#include "midi/RMIDIMsg.h"

#include <cstdio>

namespace ondrelle {

midimsg::ReadResult Pmsg::readGUI(std::string_view text) {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return {};
    // The number must stand inside the brackets: "[]" is skipped, never filled from a later record.
    std::size_t pos = text.find_first_of("0123456789");
    if (pos == std::string_view::npos || pos > close) return {close + 1, false};
    setNum(static_cast<std::int32_t>(midimsg::readDecimal(text, pos)));
    // The count takes in both brackets: for "[12]" the closing one is at index 3 and 4 is
    // returned.
    return {close + 1, true};
}

std::size_t Pmsg::readFreeMIDI(std::string_view text) {
    if (text.size() < 5) return 0;
    setNum(getByte(text[3], text[4]));
    return 5;
}

void Pmsg::transmit(MidiDevice& dest) const {
    if (!dest.midiOn() || num_ == -1) return;
    (void)dest.sendMIDI(RMIDIMsg::programChange(dest.midiChannel(), num_ & 0xFF));
}

std::string Pmsg::msgGUI() const {
    return "[" + std::to_string(num_) + "]";
}

std::string Pmsg::msgFreeMIDI() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "C0 %02X", static_cast<unsigned>(num_ & 0xFF));
    return buf;
}

} // namespace ondrelle
