#pragma once
#include "midi/RMIDIPacketList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

class Context;

/// One source or destination as a backend lists it.
struct RMIDIEndpointInfo {
    std::string key;        ///< the backend's address of the endpoint (stable while it exists)
    std::string clientName; ///< owning client (device) name
    std::string portName;
    std::string name; ///< display name
    std::string model;
    std::string manufacturer;
    std::int32_t uniqueID = 0;
    std::int32_t deviceID = 0;
};

/// A stable 32-bit identity of an endpoint from its client and port names, so that a stored route
/// finds its synth again after a restart or a setup change. Never 0 (0 means "none").
[[nodiscard]] std::int32_t RMIDIUniqueIDFor(std::string_view clientName, std::string_view portName);

/// A port handle of a backend; negative when the port could not be made.
using RMIDIPortHandle = int;

/// Called on the backend's own thread with each incoming packet list; it may change the bytes in
/// place and must not block or allocate.
using RMIDIReadProc = std::function<void(RMIDIPacketList&)>;

/// A MIDI service. Every call but the read procedure happens on the main thread; the setup-change
/// handler is called on the main thread too (backends move it there through the event loop).
class RMIDIBackend {
public:
    virtual ~RMIDIBackend() = default;

    /// "alsa", "jack" or "virtual".
    [[nodiscard]] virtual std::string_view kind() const = 0;

    [[nodiscard]] virtual std::vector<RMIDIEndpointInfo> sources() = 0;
    [[nodiscard]] virtual std::vector<RMIDIEndpointInfo> destinations() = 0;

    [[nodiscard]] virtual RMIDIPortHandle createOutputPort(const std::string& name) = 0;
    [[nodiscard]] virtual RMIDIPortHandle createInputPort(const std::string& name,
                                                          RMIDIReadProc readProc) = 0;
    virtual void deletePort(RMIDIPortHandle port) = 0;

    /// Routes a source into an input port (the keyboard).
    virtual bool connectSource(RMIDIPortHandle inputPort, const std::string& sourceKey) = 0;
    virtual void disconnectSource(RMIDIPortHandle inputPort, const std::string& sourceKey) = 0;
    /// Routes an output port to a destination. Backends that address each send (ALSA, virtual)
    /// only remember it; JACK connects the ports.
    virtual bool connectDestination(RMIDIPortHandle outputPort, const std::string& destinationKey) = 0;
    virtual void disconnectDestination(RMIDIPortHandle outputPort, const std::string& destinationKey) = 0;

    /// Sends every packet of the list to the destination through the output port; a packet with
    /// a timestamp in the future is delivered at that host time. False when nothing could be
    /// sent (no such port or destination, queue full); nothing is sent to a vanished endpoint.
    virtual bool send(RMIDIPortHandle outputPort, const std::string& destinationKey,
                      const RMIDIPacketList& packets) = 0;
    /// Drops the scheduled output to the destination that has not been delivered yet.
    virtual void flushOutput(const std::string& destinationKey) = 0;
    /// Waits (at most `maxSeconds`) until what was sent has left the program, for callers that
    /// close the client right after sending. True when nothing is left.
    virtual bool waitUntilSent(double maxSeconds) {
        (void)maxSeconds;
        return true;
    }

    /// The handler called (on the main thread) when the system's MIDI setup changed.
    void setSetupChangedHandler(std::function<void()> handler) { setupChanged_ = std::move(handler); }

protected:
    void setupChanged() {
        if (setupChanged_) setupChanged_();
    }

private:
    std::function<void()> setupChanged_;
};

/// Opens the backend the setting `OD_midiBackend` names ("auto", "alsa", "jack", "virtual").
/// "auto" takes ALSA when the sequencer device exists, else JACK when a server answers, else the
/// virtual backend; a named backend that cannot be opened falls back to the virtual one (logged).
/// Never returns null. When the virtual backend stands in for another one, `fallback` says why
/// (one line); it is left empty when the backend is the one asked for.
[[nodiscard]] std::unique_ptr<RMIDIBackend> openMidiBackend(Context& context, const std::string& clientName,
                                                            std::string* fallback = nullptr);

} // namespace ondrelle
