#pragma once
#include <memory>

namespace ondrelle {

class Context;
class RMIDIEndpoint;
class RMIDIMsg;

/// Sends auditions to the destination it is given (a device's synth port): each message as its
/// own packet list. The destination sends nothing while `OD_midiOn` is off or while it has no
/// output port. A patch's, a bank's and a message block's messages are the model's to make (their
/// `transmit` functions).
class Audition {
public:
    /// The synth port of the context's active device, or null.
    [[nodiscard]] static std::shared_ptr<RMIDIEndpoint> activeSynthPort(Context& context);
    /// Sends one message to the destination; false when nothing went out (also without one).
    static bool send(RMIDIEndpoint* destination, const RMIDIMsg& msg);
    /// A note of a note name list on the program-wide channel of the destination's MIDI client:
    /// note-on with velocity 127 now (its clock), the note-off 10 ms later.
    static bool sendNote(RMIDIEndpoint* destination, int note);
};

} // namespace ondrelle
