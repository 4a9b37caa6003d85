#pragma once
#include "midi/RMIDIBackend.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ondrelle {

class RMIDI;
class RMIDIMsg;
class RMIDIPort;

/// One source or destination of the current MIDI setup. Endpoint objects are made anew at every
/// setup change; holders find theirs again by `uid()`. An endpoint of an earlier setup is stale:
/// it keeps its names but sends nothing and attaches to nothing.
class RMIDIEndpoint {
public:
    enum class Kind { Source, Destination };

    RMIDIEndpoint(RMIDI& client, Kind kind, RMIDIEndpointInfo info);
    ~RMIDIEndpoint();
    RMIDIEndpoint(const RMIDIEndpoint&) = delete;
    RMIDIEndpoint& operator=(const RMIDIEndpoint&) = delete;

    [[nodiscard]] static std::shared_ptr<RMIDIEndpoint> makeFromEndpoint(RMIDI& client, Kind kind,
                                                                         RMIDIEndpointInfo info);

    /// The unique ID under which routes are stored; 0 when the endpoint has none.
    [[nodiscard]] std::int32_t uid() const { return info_.uniqueID; }
    [[nodiscard]] std::int32_t deviceID() const { return info_.deviceID; }
    /// The backend's address of the endpoint.
    [[nodiscard]] const std::string& endpoint() const { return info_.key; }
    /// The backend port of the attached port, or a negative handle.
    [[nodiscard]] RMIDIPortHandle port() const;
    [[nodiscard]] bool isConnected() const { return attachedPort_ != nullptr; }
    [[nodiscard]] RMIDIPort* attachedPort() const { return attachedPort_; }
    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] bool isStale() const { return client_ == nullptr; }
    /// The MIDI client the endpoint belongs to; null once it is stale.
    [[nodiscard]] RMIDI* client() const { return client_; }
    [[nodiscard]] const RMIDIEndpointInfo& info() const { return info_; }

    [[nodiscard]] const std::string& name() const { return info_.name; }
    [[nodiscard]] const std::string& menuName() const { return info_.name; }
    [[nodiscard]] const std::string& model() const { return info_.model; }
    [[nodiscard]] const std::string& manufacturer() const { return info_.manufacturer; }

    /// Attaches to the output / input port of that name (made on first use); nothing when already
    /// attached to it; otherwise leaves the old port first.
    void useOutPort(const std::string& portName);
    void useInPort(const std::string& portName);
    /// Leaves the attached port.
    void disconnect();

    /// Sends the message through the attached output port; nothing when `OD_midiOn` is off, no
    /// port is attached or the endpoint is stale. True when the backend took the packets.
    bool sendMIDI(const RMIDIMsg& msg);

    // Used by RMIDI and the ports.
    void setAttachedPort(RMIDIPort* port) { attachedPort_ = port; }
    void makeStale();

private:
    void usePort(RMIDIPort& port);
    RMIDI* client_;
    Kind kind_;
    RMIDIEndpointInfo info_;
    RMIDIPort* attachedPort_ = nullptr;
};

} // namespace ondrelle
