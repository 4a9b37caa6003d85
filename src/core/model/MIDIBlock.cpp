/*
 * Keeps an ordered list of MIDI records and converts it to and from two text forms. Each parser
 * upper-cases its input, picks the record type by the first character, and lets that record read
 * itself and say how far to advance. New records gather in a local vector that replaces the old
 * ones when the scan ends.
 */
#include "model/MIDIBlock.h"

#include "midi/MidiDevice.h"
#include "model/Cmsg.h"
#include "model/Pmsg.h"
#include "model/SXmsg.h"

#include <cctype>

namespace ondrelle {
namespace {

template <class Msg>
midimsg::ReadResult readRecord(std::string_view text, std::vector<MIDIBlock::Record>& out) {
    // The record is filled while still mutable and becomes const on entering the vector. The
    // result is returned even when nothing was added, so the caller can step over a malformed
    // record.
    auto msg = std::make_shared<Msg>();
    const auto r = msg->readGUI(text);
    if (r.ok) out.push_back(std::move(msg));
    return r;
}

template <class Msg>
std::size_t readFreeMIDIRecord(std::string_view text, std::vector<MIDIBlock::Record>& out) {
    auto msg = std::make_shared<Msg>();
    const std::size_t used = msg->readFreeMIDI(text);
    if (used > 0) out.push_back(std::move(msg));
    return used;
}

// The member pointer calls through the virtual table, so each record writes its own form.
std::string joined(const std::vector<MIDIBlock::Record>& records, std::string (MIDIMessage::*form)() const) {
    std::string out;
    for (const auto& r : records) {
        if (!out.empty()) out += ' ';
        out += ((*r).*form)();
    }
    return out;
}

} // namespace

void MIDIBlock::addMsg(Record record) {
    if (record) messages_.push_back(std::move(record));
}

std::string MIDIBlock::blockGui() const {
    return joined(messages_, &MIDIMessage::msgGUI);
}

std::string MIDIBlock::blockFreeMIDI() const {
    return joined(messages_, &MIDIMessage::msgFreeMIDI);
}

void MIDIBlock::setGUI(std::string_view text) {
    // Equal text keeps the present record objects, which copies of the block may share.
    if (text == blockGui()) return;
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::vector<Record> records;
    // A view into upper, which therefore has to outlive the scan.
    const std::string_view t(upper);
    std::size_t i = 0;
    while (i < t.size()) {
        midimsg::ReadResult r;
        switch (t[i]) {
        case '<':
            r = readRecord<SXmsg>(t.substr(i), records);
            break;
        case '[':
            r = readRecord<Pmsg>(t.substr(i), records);
            break;
        case '(':
            r = readRecord<Cmsg>(t.substr(i), records);
            break;
        default:
            ++i;
            continue;
        }
        // Stands outside the switch and so leaves the loop; records read before this point are
        // kept. A zero advance would otherwise repeat forever.
        if (r.used == 0) break; // closing part missing: the record is dropped and the scan ends
        i += r.used;
    }
    messages_ = std::move(records);
}

void MIDIBlock::setFreeMIDI(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string_view t(upper);
    std::vector<Record> records;
    std::size_t i = 0;
    while (i < t.size()) {
        // Characters that start no record advance by one. In "C0 05 B0 00 03" the space before B
        // is passed this way, then Cmsg takes eight characters.
        std::size_t used = 1;
        switch (t[i]) {
        case 'C':
            used = readFreeMIDIRecord<Pmsg>(t.substr(i), records);
            break;
        case 'B':
            used = readFreeMIDIRecord<Cmsg>(t.substr(i), records);
            break;
        case 'F':
            used = readFreeMIDIRecord<SXmsg>(t.substr(i), records);
            break;
        default:
            break; // any other character, letter or digit, is passed over
        }
        if (used == 0) break;
        i += used;
    }
    messages_ = std::move(records);
}

void MIDIBlock::setBlock(const MIDIBlock* other) {
    // Assigning a block to itself changes nothing; otherwise only the pointers are copied, not the
    // messages.
    if (other == this) return;
    if (other)
        messages_ = other->messages_;
    else
        messages_.clear();
}

void MIDIBlock::transmit(MidiDevice& dest) const {
    // Leaves early when there is nothing to send or output is off.
    if (messages_.empty() || !dest.midiOn()) return;
    for (const auto& m : messages_)
        m->transmit(dest);
}

} // namespace ondrelle
