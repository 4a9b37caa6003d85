#pragma once
#include "midi/RMIDIBackend.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ondrelle {

class Context;

/// The in-process MIDI setup: destinations and sources that tests (and a built-in instrument)
/// make. Every packet sent to a destination is recorded with its timestamp; a packet stamped in
/// the future waits until `deliverDue` finds its time has come on the context clock, so tests
/// check bytes and times exactly without waiting. One per context.
class VirtualMidiStudio {
public:
    /// One packet as it reached a destination.
    struct Delivery {
        std::uint64_t timeStamp = 0;   ///< the packet's timestamp (0 = at once)
        std::uint64_t deliveredAt = 0; ///< host time it was delivered
        std::string fromPort;          ///< the sending client's port name
        std::vector<std::uint8_t> bytes;
    };
    /// One packet list as an input port's read procedure left it.
    struct Reception {
        std::string port;
        std::vector<std::vector<std::uint8_t>> packets;
    };

    explicit VirtualMidiStudio(Context& context);
    ~VirtualMidiStudio();
    VirtualMidiStudio(const VirtualMidiStudio&) = delete;
    VirtualMidiStudio& operator=(const VirtualMidiStudio&) = delete;

    /// Adds a destination; its display name is `name`, its client `client`. Returns its key.
    std::string addDestination(const std::string& name, const std::string& model = {},
                               const std::string& manufacturer = {}, const std::string& client = "Virtual",
                               std::int32_t deviceID = 0);
    std::string addSource(const std::string& name, const std::string& model = {},
                          const std::string& manufacturer = {}, const std::string& client = "Virtual");
    /// Removes an endpoint (its pending output is dropped). False when there was none.
    bool removeDestination(const std::string& name);
    bool removeSource(const std::string& name);

    [[nodiscard]] std::vector<RMIDIEndpointInfo> sources() const;
    [[nodiscard]] std::vector<RMIDIEndpointInfo> destinations() const;

    /// What reached a destination so far (by display name); empty for an unknown name.
    [[nodiscard]] const std::vector<Delivery>& delivered(const std::string& name) const;
    /// Packets sent to the destination that wait for their time.
    [[nodiscard]] std::size_t pendingCount(const std::string& name) const;
    /// Delivers what is due on the context clock; how many packets were delivered.
    std::size_t deliverDue();
    void clearDeliveries();

    /// Feeds bytes from a source to the input ports it is routed to, as the MIDI service's
    /// thread would (the read procedure runs on the caller's thread).
    void emit(const std::string& sourceName, const std::vector<std::vector<std::uint8_t>>& packets);
    /// What the input ports received, after their read procedures ran.
    [[nodiscard]] const std::vector<Reception>& received() const { return received_; }

    /// While set, the backend cannot make ports (as a service that refuses them).
    void setRefusePorts(bool refuse) { refusePorts_ = refuse; }
    [[nodiscard]] bool refusesPorts() const { return refusePorts_; }

    // The backend's side.
    using Listener = std::function<void()>;
    int addListener(Listener l);
    void removeListener(int id);
    bool schedule(const std::string& destinationKey, const std::string& fromPort,
                  const RMIDIPacketList& packets);
    void flush(const std::string& destinationKey);
    [[nodiscard]] bool hasDestination(const std::string& key) const;
    [[nodiscard]] bool hasSource(const std::string& key) const;
    void route(const std::string& sourceKey, const std::string& portName, RMIDIReadProc* proc);
    void unroute(const std::string& sourceKey, RMIDIReadProc* proc);

private:
    struct Endpoint {
        RMIDIEndpointInfo info;
        std::vector<Delivery> delivered;
        std::vector<Delivery> pending;
        std::vector<std::pair<std::string, RMIDIReadProc*>> inputs; // sources only
    };
    Endpoint* findByName(std::map<std::string, Endpoint>& m, const std::string& name);
    void changed();

    Context& context_;
    std::map<std::string, Endpoint> destinations_; // by key
    std::map<std::string, Endpoint> sources_;
    std::vector<std::string> destinationOrder_, sourceOrder_;
    std::map<int, Listener> listeners_;
    int nextListener_ = 1;
    std::vector<Reception> received_;
    bool refusePorts_ = false;
};

/// The backend over the context's `VirtualMidiStudio`.
[[nodiscard]] std::unique_ptr<RMIDIBackend> openVirtualMidiBackend(Context& context);

} // namespace ondrelle
