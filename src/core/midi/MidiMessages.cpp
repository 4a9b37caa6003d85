/*
 * Splits a list of packets into single MIDI messages, each kept as a time stamp with an offset and
 * length into one shared byte buffer. System exclusive state carries over from packet to packet,
 * while running status and partly collected messages start afresh with every packet. The first
 * malformed byte ends the parsing: its description is stored in the list, and messages added
 * before it stay there.
 */
#include "midi/MidiMessages.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace ondrelle {

void MidiMessageList::clear() {
    bytes_.clear();
    entries_.clear();
    sysex_.clear();
    longest_ = 0;
    problem_.clear();
}

void MidiMessageList::add(std::uint64_t timeStamp, std::span<const std::uint8_t> bytes) {
    // The offset is the buffer's size before the append, so the entry has to be pushed first.
    // After messages of 3 and 2 bytes the next one gets offset 5.
    entries_.push_back({timeStamp, bytes_.size(), bytes.size()});
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    longest_ = std::max(longest_, bytes.size());
}

bool MidiMessageList::fail(std::string problem) {
    problem_ = std::move(problem);
    sysex_.clear();
    return false;
}

namespace {
std::string where(std::uint8_t byte, std::size_t offset, std::size_t packet) {
    char text[64];
    // Positions count from 1: byte 90 at index 0 of packet 0 reads "90 at byte 1 of packet 1".
    std::snprintf(text, sizeof text, "%02X at byte %zu of packet %zu", byte, offset + 1, packet + 1);
    return text;
}
} // namespace

bool splitMidiMessages(const RMIDIPacketList& packets, MidiMessageList& out) {
    out.clear();
    bool inSysex = false;
    std::uint64_t sysexTime = 0;
    std::size_t packetIndex = 0;
    bool ok = true;
    packets.forEach([&](const RMIDIPacketList::Packet& p) {
        // The callback returns nothing that could stop forEach, so later packets are skipped here
        // and the first problem stands.
        if (!ok) return;
        const std::size_t index = packetIndex++;
        std::uint8_t running = 0;
        std::array<std::uint8_t, 3> message{};
        std::size_t have = 0; // bytes of `message` collected
        std::size_t need = 0; // its full length
        for (std::size_t i = 0; i < p.data.size(); ++i) {
            const std::uint8_t b = p.data[i];
            // Real-time bytes may stand inside another message. They go out at once, ahead of the
            // message they interrupt, and leave its collected bytes and the running status
            // untouched.
            if (b >= 0xF8) {
                out.add(p.timeStamp, std::span<const std::uint8_t>(&b, 1));
                continue;
            }
            if (inSysex) {
                if (b < 0x80) {
                    // The run of data bytes up to the next status byte, at once.
                    std::size_t end = i + 1;
                    while (end < p.data.size() && p.data[end] < 0x80)
                        ++end;
                    out.sysex_.insert(out.sysex_.end(), p.data.begin() + static_cast<std::ptrdiff_t>(i),
                                      p.data.begin() + static_cast<std::ptrdiff_t>(end));
                    // The loop's own increment then lands on the byte that ended the run.
                    i = end - 1;
                    continue;
                }
                if (b == 0xF7) {
                    out.sysex_.push_back(b);
                    // Stamped with the time of the packet that held the F0, even when the F7 comes
                    // in a later one.
                    out.add(sysexTime, out.sysex_);
                    out.sysex_.clear();
                    inSysex = false;
                    continue;
                }
                ok = out.fail("system exclusive message without its end (F7) before status byte " +
                              where(b, i, index));
                return;
            }
            if (b < 0x80) {
                if (have == 0) {
                    // Running status: 90 3C 40 3E 40 yields 90 3C 40 and then 90 3E 40, the second
                    // built from the remembered 90.
                    if (!running) {
                        ok = out.fail("data byte " + where(b, i, index) + " has no status byte");
                        return;
                    }
                    message[0] = running;
                    have = 1;
                    need = static_cast<std::size_t>(midiDataLength(running)) + 1;
                }
                message[have++] = b;
                if (have == need) {
                    out.add(p.timeStamp, std::span<const std::uint8_t>(message.data(), need));
                    have = 0;
                }
                continue;
            }
            if (have != 0) {
                ok = out.fail("message cut short by status byte " + where(b, i, index));
                return;
            }
            const int length = midiDataLength(b);
            // The negative results, -2 for a byte that cannot start a message and -1 for a system
            // exclusive start, must be dealt with before the length is turned into a size.
            if (length == -2) {
                ok = out.fail(b == 0xF7
                                  ? "end of system exclusive (F7) without its start, " + where(b, i, index)
                                  : "undefined status byte " + where(b, i, index));
                return;
            }
            if (length == -1) {
                running = 0;
                inSysex = true;
                sysexTime = p.timeStamp;
                out.sysex_.assign(1, b);
                continue;
            }
            running = b < 0xF0 ? b : 0; // system common messages end running status
            message[0] = b;
            have = 1;
            need = static_cast<std::size_t>(length) + 1;
            // A status byte without data, such as F6, is already complete.
            if (need == 1) {
                out.add(p.timeStamp, std::span<const std::uint8_t>(message.data(), 1));
                have = 0;
            }
        }
        // Unlike system exclusive, a shorter message has to end in the packet where it began.
        if (have != 0) {
            char text[96];
            std::snprintf(text, sizeof text, "message %02X cut short by the end of packet %zu", message[0],
                          index + 1);
            ok = out.fail(text);
        }
    });
    if (ok && inSysex) ok = out.fail("system exclusive message without its end (F7)");
    return ok;
}

} // namespace ondrelle
