/*
 * Converts a bank select pair between numbers, text, a single integer key and export forms, and
 * sends it as MIDI control changes. Either byte may hold 255 for not set; the text, XML, Sibelius
 * and send paths each test for it before using the value.
 */
#include "model/ODBankSelect.h"

#include "midi/MidiDevice.h"
#include "midi/RMIDIMsg.h"
#include "util/StringExtensions.h"

namespace ondrelle {

void ODBankSelect::setBankSelectFromInt(int controller, int value) {
    // Only the low byte is kept, so 255 leaves the value unset and 256 wraps to 0.
    if (controller == 0)
        bs0_ = static_cast<std::uint8_t>(value & 0xFF);
    else if (controller == 32)
        bs32_ = static_cast<std::uint8_t>(value & 0xFF);
}

void ODBankSelect::setBankSelectFromString(int controller, std::string_view text) {
    if (text == "-") {
        setBankSelectFromInt(controller, kUnset);
        return;
    }
    setBankSelectFromInt(controller, intValue(text));
}

void ODBankSelect::setKey(std::int32_t key) {
    // kNoKey (65535) splits into 255 and 255, so it unsets both values; 258 gives 1 and 2.
    bs0_ = static_cast<std::uint8_t>((key / 256) & 0xFF);
    bs32_ = static_cast<std::uint8_t>(key % 256);
}

unsigned ODBankSelect::bankSelect(int controller) const {
    if (controller == 0) return bs0_;
    if (controller == 32) return bs32_;
    return kUnset;
}

std::string ODBankSelect::bankSelectString(int controller) const {
    unsigned v = bankSelect(controller);
    return v == kUnset ? std::string("-") : std::to_string(v);
}

std::string ODBankSelect::description() const {
    return "BS0: " + std::to_string(bs0_) + " BS32: " + std::to_string(bs32_) + "\r";
}

std::optional<std::string> ODBankSelect::xmlBankSelectMsg(int controller) const {
    if (!bankSelectIsSet(controller)) return std::nullopt;
    return "<ControlChange Control=\"" + std::to_string(controller) + "\" Value=\"" +
           std::to_string(bankSelect(controller)) + "\" />";
}

void ODBankSelect::transmit(MidiDevice& dest) const {
    if (!dest.midiOn()) return;
    // The send result is dropped, so a failed MSB does not hold back the LSB.
    if (bs0_ != kUnset) (void)dest.sendMIDI(RMIDIMsg::controlValue(dest.midiChannel(), 0, bs0_ & 0xFF));
    if (bs32_ != kUnset) (void)dest.sendMIDI(RMIDIMsg::controlValue(dest.midiChannel(), 32, bs32_ & 0xFF));
}

std::string ODBankSelect::sibeliusString() const {
    std::string s;
    // Both slashes are written whatever is set, so an LSB of 5 alone gives "/5/".
    if (bs0_ != kUnset) s += std::to_string(bs0_);
    s += "/";
    if (bs32_ != kUnset) s += std::to_string(bs32_);
    s += "/";
    return s;
}

} // namespace ondrelle
