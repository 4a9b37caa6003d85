#pragma once
#include "model/MIDIMessage.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

/// A sequence of MIDI messages that puts a device into a mode or prepares it for a bank. Its
/// records are shared with copies of the block; they are never changed once added.
class MIDIBlock {
public:
    using Record = std::shared_ptr<const MIDIMessage>;

    MIDIBlock() = default;

    [[nodiscard]] const std::vector<Record>& messages() const { return messages_; }
    [[nodiscard]] bool hasMsgs() const { return !messages_.empty(); }
    [[nodiscard]] bool noMsgs() const { return messages_.empty(); }
    /// Appends a record (null is ignored).
    void addMsg(Record record);

    /// The message text form of every record, separated by single spaces; "" when empty.
    [[nodiscard]] std::string blockGui() const;
    /// Replaces the records by those of the message text form; text equal to `blockGui` changes
    /// nothing. Text outside the brackets is ignored; a record missing its closing part ends the
    /// scan.
    void setGUI(std::string_view text);
    /// The FreeMIDI form: every record's `msgFreeMIDI`, separated by single spaces.
    [[nodiscard]] std::string blockFreeMIDI() const;
    /// Replaces the records by those of the FreeMIDI form (C0 05 B0 00 03 F0 ... F7), read without
    /// regard to case; a record cut off by the end of the text ends the reading.
    void setFreeMIDI(std::string_view text);

    /// The records become those of `other` (the same record objects); null empties the block.
    void setBlock(const MIDIBlock* other);
    /// A new block holding the same record objects.
    [[nodiscard]] MIDIBlock copy() const { return *this; }
    /// Equal when the text forms are equal.
    [[nodiscard]] bool isEqualTo(const MIDIBlock& other) const { return blockGui() == other.blockGui(); }

    /// Sends every record in order to the device while MIDI output is on.
    void transmit(MidiDevice& dest) const;

private:
    std::vector<Record> messages_;
};

} // namespace ondrelle
