#pragma once
#include "midi/RMIDIBackend.h"

#include <map>
#include <string>

namespace ondrelle {

class RMIDI;
class RMIDIEndpoint;

/// A named port of the MIDI client. A port whose creation failed exists but carries no MIDI.
class RMIDIPort {
public:
    RMIDIPort(RMIDI& client, std::string name);
    virtual ~RMIDIPort();
    RMIDIPort(const RMIDIPort&) = delete;
    RMIDIPort& operator=(const RMIDIPort&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] RMIDIPortHandle port() const { return port_; }
    [[nodiscard]] bool isValid() const { return port_ >= 0; }
    [[nodiscard]] virtual bool isOutput() const = 0;

    /// Records the endpoint under its display name (and routes it through the backend).
    virtual void connectEndpoint(RMIDIEndpoint& endpoint);
    virtual void disconnectEndpoint(RMIDIEndpoint& endpoint);
    void disconnectAllEndpoints();
    /// Forgets the endpoints without touching the backend's routes (a setup change replaces them).
    void forgetEndpoints();

    /// Endpoints by display name; not owned (an endpoint leaves its port when it goes).
    [[nodiscard]] const std::map<std::string, RMIDIEndpoint*>& connectedEndpoints() const {
        return connected_;
    }

protected:
    virtual bool route(RMIDIEndpoint& endpoint) = 0;
    virtual void unroute(RMIDIEndpoint& endpoint) = 0;
    RMIDI& client_;
    std::string name_;
    RMIDIPortHandle port_ = -1;

private:
    std::map<std::string, RMIDIEndpoint*> connected_;
};

/// An output port.
class RMIDISendPort final : public RMIDIPort {
public:
    RMIDISendPort(RMIDI& client, std::string name);
    ~RMIDISendPort() override;
    [[nodiscard]] bool isOutput() const override { return true; }

protected:
    bool route(RMIDIEndpoint& endpoint) override;
    void unroute(RMIDIEndpoint& endpoint) override;
};

/// An input port; its read procedure moves channel messages to the program-wide channel while the
/// active device has a synth port.
class RMIDIReceivePort final : public RMIDIPort {
public:
    RMIDIReceivePort(RMIDI& client, std::string name);
    ~RMIDIReceivePort() override;
    [[nodiscard]] bool isOutput() const override { return false; }

protected:
    bool route(RMIDIEndpoint& endpoint) override;
    void unroute(RMIDIEndpoint& endpoint) override;
};

} // namespace ondrelle
