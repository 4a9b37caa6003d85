/*
 * Reads, writes and sends one control change. Both readers store through setNum and setVal, which
 * keep the numbers in range, and report how many characters they used so that the block's scan can
 * move on.
 */
#include "model/Cmsg.h"

#include "midi/MidiDevice.h"
#include "midi/RMIDIMsg.h"

#include <cstdio>

namespace ondrelle {

midimsg::ReadResult Cmsg::readGUI(std::string_view text) {
    const std::size_t close = text.find(')');
    if (close == std::string_view::npos) return {};
    const std::string_view inside = text.substr(0, close);
    std::size_t pos = inside.find_first_of("0123456789");
    // A closed record without digits is passed over whole: used covers the bracket, ok stays
    // false.
    if (pos == std::string_view::npos) return {close + 1, false};
    const auto controller = midimsg::readDecimal(inside, pos);
    // The whole digit run is passed over, so a controller written with leading zeros (007) does
    // not leave digits behind that would be taken for the value.
    pos = inside.find_first_of("0123456789", pos);
    if (pos == std::string_view::npos) return {close + 1, false};
    const auto value = midimsg::readDecimal(inside, pos);
    setNum(static_cast<std::int32_t>(controller));
    setVal(static_cast<std::int32_t>(value));
    return {close + 1, true};
}

std::size_t Cmsg::readFreeMIDI(std::string_view text) {
    if (text.size() < 8) return 0;
    // The digits sit at fixed places and the channel digit is not looked at: "B0 07 64" gives
    // controller 7 and value 100.
    setNum(getByte(text[3], text[4]));
    setVal(getByte(text[6], text[7]));
    return 8;
}

void Cmsg::transmit(MidiDevice& dest) const {
    // A record with either number unset is not sent; the channel comes from the device, not from
    // the record.
    if (!dest.midiOn() || num_ == -1 || value_ == -1) return;
    (void)dest.sendMIDI(RMIDIMsg::controlValue(dest.midiChannel(), num_ & 0xFF, value_ & 0xFF));
}

std::string Cmsg::msgGUI() const {
    return "(" + std::to_string(num_) + "," + std::to_string(value_) + ")";
}

std::string Cmsg::msgFreeMIDI() const {
    char buf[24];
    // The mask turns an unset -1 into FF.
    std::snprintf(buf, sizeof buf, "B0 %02X %02X", static_cast<unsigned>(num_ & 0xFF),
                  static_cast<unsigned>(value_ & 0xFF));
    return buf;
}

} // namespace ondrelle
