/*
 * Keeps a system-exclusive message as hexadecimal text, split where the device ID belongs, and
 * makes bytes of it only for sending. Both text forms are read by readBody, which fills the two
 * halves and the offset together; hexBytes joins the halves again around the ID of the receiving
 * device. While the offset is -1 the second half is left out of the bytes and of the written text.
 */
#include "model/SXmsg.h"

#include "midi/MidiDevice.h"
#include "midi/RMIDIMsg.h"
#include "util/StringExtensions.h"

#include <cstdio>

namespace ondrelle {
namespace {

bool isIDLetter(char c) {
    return c == 'I' || c == 'i';
}

} // namespace

SXmsg::SXmsg(std::string_view before, std::int32_t offset, std::string_view after) {
    setSX1(before);
    setSX2(after);
    // This form has an ID position whatever the number, so -1 becomes 0 here; setOffset alone
    // would take it as no ID.
    setOffset(offset < 0 ? 0 : offset);
}

void SXmsg::setSX1(std::string_view text) {
    if (text == sx1_) return;
    sx1_ = clean(text);
}

void SXmsg::setSX2(std::string_view text) {
    if (text == sx2_) return;
    sx2_ = clean(text);
}

midimsg::ReadResult SXmsg::readGUI(std::string_view text) {
    if (text.empty()) return {};
    const std::size_t used = readBody(text.substr(1));
    if (used == 0) return {};
    // The added 1 is the "<". The closing ">" is not counted: "<F0 F7>" gives 6 of its 7
    // characters.
    return {used + 1, true};
}

// Nothing is stored before an F7 turns up, so a text without one leaves the message as it was. "F0
// 7E id+05 09 F7" gives "F0 7E", offset 5 and "09 F7".
std::size_t SXmsg::readBody(std::string_view text) {
    std::string buffer;
    std::string before;
    bool hasID = false;
    std::int32_t offset = -1;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if ((c == 'F' || c == 'f') && i + 1 < text.size() && text[i + 1] == '7') {
            buffer += "F7";
            i += 2;
            if (hasID) {
                setSX1(before);
                setSX2(buffer);
            } else {
                setSX1(buffer);
                // Clears what an earlier read may have left, as the offset of -1 stored below
                // does.
                setSX2("");
            }
            offset_ = offset;
            return i;
        }
        if (isIDLetter(c)) {
            // The ID word runs to the next blank; "+nn" in it gives the offset.
            std::size_t end = text.find(' ', i);
            if (end == std::string_view::npos) end = text.size();
            const std::string_view word = text.substr(i, end - i);
            if (!hasID) {
                hasID = true;
                before = buffer;
                // Only the blank in front of the word goes, never a byte digit.
                if (!before.empty() && before.back() == ' ') before.pop_back();
                offset = 0;
                if (const auto plus = word.find('+'); plus != std::string_view::npos) {
                    std::size_t pos = plus + 1;
                    offset = static_cast<std::int32_t>(midimsg::readDecimal(word, pos));
                }
                buffer.clear();
            }
            // A second ID word has no position to mark: it is passed over.
            i = end < text.size() ? end + 1 : end;
            continue;
        }
        buffer += c;
        ++i;
    }
    return 0;
}

std::vector<std::uint8_t> SXmsg::hexBytes(std::uint8_t deviceID) const {
    std::string text = sx1_;
    // Only the presence of the offset counts here, its value is not added to the ID. With ID 0x10,
    // "F0 7E" and "09 F7" become "F0 7E 10 09 F7".
    if (offset_ != -1) {
        char id[4];
        std::snprintf(id, sizeof id, "%02X", static_cast<unsigned>(deviceID));
        text += ' ';
        text += id;
        text += ' ';
        text += sx2_;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 3 + 1);
    std::size_t i = 0;
    while (i < text.size()) {
        const int high = hexDigitValue(text[i]);
        if (high < 0) {
            ++i;
            continue;
        }
        if (i + 1 >= text.size()) break; // an odd digit at the very end is dropped
        const int low = hexDigitValue(text[i + 1]);
        if (low < 0) {
            // A lone digit (F0 7E 7F 9 1 F7) stands for its own value.
            bytes.push_back(static_cast<std::uint8_t>(high));
            i += 1;
            continue;
        }
        bytes.push_back(getByte(text[i], text[i + 1]));
        i += 2;
    }
    return bytes;
}

void SXmsg::transmit(MidiDevice& dest) const {
    if (!dest.midiOn()) return;
    const auto bytes = hexBytes(dest.deviceSysexID());
    if (!bytes.empty()) (void)dest.sendMIDI(RMIDIMsg::rawData(bytes));
}

std::string SXmsg::msgFreeMIDI() const {
    std::string out = sx1_;
    if (offset_ != -1) {
        out += " id";
        // An offset of 5 is written " id+05" and 0 plain " id", which readBody turns back into 5
        // and 0.
        if (offset_ > 0) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "+%02d", static_cast<int>(offset_));
            out += buf;
        }
        out += ' ';
        out += sx2_;
    }
    return out;
}

std::string SXmsg::msgGUI() const {
    return "<" + msgFreeMIDI() + ">";
}

} // namespace ondrelle
