#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace ondrelle {

class RMIDIEndpoint;
class RMIDIMsg;

/// What an audition sends to the active device's synth port: each message as its own packet
/// list, on the `RMIDIMsg` channel, only while `OD_midiOn` is on and a synth port is chosen.
class Audition {
public:
    /// 255 marks an unset bank select byte; -1 an unset message number or value.
    static constexpr int kUnsetByte = 255;
    static constexpr int kUnset = -1;

    /// One message of a MIDI message block.
    struct BlockMessage {
        enum class Kind { ProgramChange, ControlChange, SystemExclusive };
        Kind kind = Kind::ProgramChange;
        int number = kUnset;             ///< program, or controller
        int value = kUnset;              ///< controller value
        std::vector<std::uint8_t> bytes; ///< system exclusive, sent unchanged
    };

    /// The synth port of the active device, or null.
    [[nodiscard]] static std::shared_ptr<RMIDIEndpoint> activeSynthPort();
    /// Sends one message to the synth port; false when nothing went out.
    static bool send(const RMIDIMsg& msg);

    /// Controller 0 with the MSB, then controller 32 with the LSB, each only when set.
    static void sendBankSelect(int msb, int lsb);
    /// A patch: its bank select, then a program change.
    static void sendPatch(int msb, int lsb, int program);
    /// A note of a note name list: note-on with velocity 127, the note-off 10 ms later.
    static void sendNote(int note);
    /// A message block's messages in order; unset numbers or values send nothing.
    static void sendBlock(std::span<const BlockMessage> messages);
    /// A bank: its initialization block, then its bank select.
    static void sendBank(std::span<const BlockMessage> initialization, int msb, int lsb);
};

} // namespace ondrelle
