#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace ondrelle {
class MidiDevice;
}

namespace ondrelle {

/// One MIDI message of an initialization block: program change (`Pmsg`), control change (`Cmsg`)
/// or system exclusive (`SXmsg`). A record is not changed once it has been added to a block, so
/// blocks share them freely.
class MIDIMessage {
public:
    /// The kinds `msgKind` answers; the writers tell the records apart by it.
    enum Kind : int { None = 0, SysEx = 1, Control = 2, Program = 3 };

    virtual ~MIDIMessage() = default;

    /// Sends the message to the device's synth port while MIDI output is on.
    virtual void transmit(MidiDevice& /*dest*/) const {}
    /// The message text form: [5], (0,3), <F0 41 id 42 12 F7>.
    [[nodiscard]] virtual std::string msgGUI() const { return {}; }
    /// The FreeMIDI form: C0 05, B0 00 03, F0 41 id 42 12 F7.
    [[nodiscard]] virtual std::string msgFreeMIDI() const { return {}; }
    [[nodiscard]] virtual int msgKind() const { return None; }

    /// The byte given by two hexadecimal digits (either case); a character that is not a
    /// hexadecimal digit counts as 0.
    [[nodiscard]] static std::uint8_t getByte(char high, char low);
    /// The value of one hexadecimal digit, or -1.
    [[nodiscard]] static int hexDigitValue(char c);

protected:
    MIDIMessage() = default;
    MIDIMessage(const MIDIMessage&) = default;
    MIDIMessage& operator=(const MIDIMessage&) = default;
};

namespace midimsg {
/// What a record's `readGUI` made of the text it was given (the text from its opening bracket on).
struct ReadResult {
    /// Characters used, through the closing part; 0 when the closing part is missing, which ends
    /// the scan of the block.
    std::size_t used = 0;
    /// Whether a record was read; a closed record without its numbers is skipped.
    bool ok = false;
};
/// A MIDI number as it enters a record: -1 (not set) stays, anything else is kept to 0-127.
[[nodiscard]] std::int32_t checkedDataValue(std::int64_t v);
/// Reads the decimal digit run at `pos` (saturating at 2^31-1); `pos` moves past it.
[[nodiscard]] std::int64_t readDecimal(std::string_view text, std::size_t& pos);
} // namespace midimsg

} // namespace ondrelle
