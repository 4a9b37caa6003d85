#pragma once
#include "midi/RMIDIBackend.h"
#include "midi/RMIDIEndpoint.h"
#include "midi/RMIDIMsg.h"
#include "midi/RMIDIPort.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

namespace notifications {
/// The MIDI endpoints changed (ports appeared, went or were renamed).
inline constexpr std::string_view rmidiSetupChanged = "RMIDISetupChanged";
} // namespace notifications

class Context;

/// Raised when the MIDI client cannot be created at all (not even the in-process backend).
class RMIDIClientCreateFailException : public std::runtime_error {
public:
    RMIDIClientCreateFailException()
        : std::runtime_error("RMIDI cannot create MIDI client") {}
    static constexpr const char* kName = "RMIDIClientCreateFailException";
};

/// The program's one MIDI client: its named ports and the current sources and destinations.
class RMIDI {
public:
    using EndpointList = std::vector<std::shared_ptr<RMIDIEndpoint>>;

    explicit RMIDI(Context& context);
    ~RMIDI();
    RMIDI(const RMIDI&) = delete;
    RMIDI& operator=(const RMIDI&) = delete;

    /// The output / input port of that name, made on first use.
    RMIDISendPort& portOut(const std::string& name);
    RMIDIReceivePort& portIn(const std::string& name);
    void deleteOutputPort(const std::string& name);
    void deleteInputPort(const std::string& name);
    [[nodiscard]] RMIDISendPort* findOutputPort(const std::string& name) const;
    [[nodiscard]] RMIDIReceivePort* findInputPort(const std::string& name) const;

    [[nodiscard]] const EndpointList& sources() const { return sources_; }
    [[nodiscard]] const EndpointList& destinations() const { return destinations_; }
    /// Kept for the interface; never filled.
    [[nodiscard]] const EndpointList& vsources() const { return vsources_; }
    /// The backend in use ("alsa", "jack" or "virtual").
    [[nodiscard]] std::string_view clientRef() const { return backend_->kind(); }
    /// Why the virtual backend stands in for the one the settings ask for; empty when it does not.
    [[nodiscard]] const std::string& backendFallback() const { return backendFallback_; }

    /// The first endpoint of that list whose unique ID is `uid`, or null (also for 0).
    [[nodiscard]] std::shared_ptr<RMIDIEndpoint> sourceForUID(std::int32_t uid) const;
    [[nodiscard]] std::shared_ptr<RMIDIEndpoint> destinationForUID(std::int32_t uid) const;
    [[nodiscard]] std::shared_ptr<RMIDIEndpoint> vsourceForUID(std::int32_t uid) const;

    /// Rebuilds the endpoint lists and posts "RMIDISetupChanged". Routes of the earlier setup
    /// whose endpoints still exist stay in place on the new endpoint objects.
    void readStudio();
    void getDeviceLists();

    /// Drops the scheduled output to the destination.
    void flushOutput(const RMIDIEndpoint& destination);

    [[nodiscard]] RMIDIBackend& backend() { return *backend_; }
    [[nodiscard]] Context& context() { return context_; }
    [[nodiscard]] RMIDIThreadState& threadState() { return threadState_; }

private:
    Context& context_;
    RMIDIThreadState& threadState_;
    std::string backendFallback_;
    std::unique_ptr<RMIDIBackend> backend_;
    EndpointList vsources_;
    EndpointList sources_;
    EndpointList destinations_;
    std::map<std::string, std::unique_ptr<RMIDIReceivePort>> inputPorts_;
    std::map<std::string, std::unique_ptr<RMIDISendPort>> outputPorts_;
};

} // namespace ondrelle
