#pragma once
#include "midi/RMIDIBackend.h"

#include <cstddef>
#include <memory>
#include <string>

namespace ondrelle {

class Context;

/// Sizes of the JACK backend's queues, fixed when it opens (nothing is allocated later on the
/// process thread).
struct JackMidiConfig {
    std::size_t ringBytes = std::size_t{1} << 20;    ///< main thread -> process thread queue
    std::size_t pendingSlots = 4096;                 ///< events waiting for their frame
    std::size_t pendingBytes = std::size_t{1} << 20; ///< bytes of long events (SysEx) waiting
    std::string serverName;                          ///< empty: $JACK_DEFAULT_SERVER or the default
};

/// What the process thread measured since the backend opened (or the last reset).
struct JackMidiStats {
    std::uint64_t delivered = 0;         ///< events written to port buffers
    std::uint64_t bytes = 0;             ///< bytes of those events
    std::uint64_t dropped = 0;           ///< events dropped (port gone, flushed, too long)
    std::uint32_t maxLatenessFrames = 0; ///< largest delay of an event past its timestamp
    std::uint32_t periodFrames = 0;
    std::uint32_t sampleRate = 0;
};

/// The JACK backend's own calls beyond `RMIDIBackend`.
class JackMidiBackend : public RMIDIBackend {
public:
    [[nodiscard]] virtual JackMidiStats stats() const = 0;
    virtual void resetStats() = 0;
    /// The client's name as the server gave it.
    [[nodiscard]] virtual std::string clientName() const = 0;
    /// Events handed to the process thread that were not yet delivered.
    [[nodiscard]] virtual std::size_t pendingEvents() const = 0;
};

/// Opens a JACK client (never starting a server). Null when no server answers; `whyNot` then
/// says why.
[[nodiscard]] std::unique_ptr<JackMidiBackend> openJackMidiBackend(Context& context,
                                                                   const std::string& clientName,
                                                                   const JackMidiConfig& config = {},
                                                                   std::string* whyNot = nullptr);

} // namespace ondrelle
