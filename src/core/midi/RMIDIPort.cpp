/*
 * Ties endpoints to named backend ports: send ports accept destinations, receive ports accept
 * sources. Connecting routes through the subclass first and records the link on both sides only if
 * that succeeds; disconnecting undoes the record, the back pointer and the route. Receive ports
 * also rewrite incoming channels on the backend's thread, sharing only atomics with the rest of
 * the program.
 */
#include "midi/RMIDIPort.h"

#include "midi/RMIDI.h"
#include "ui/Context.h"

namespace ondrelle {

RMIDIPort::RMIDIPort(RMIDI& client, std::string name)
    : client_(client)
    , name_(std::move(name)) {}

// Subclass destructors must detach the endpoints themselves: by the time this one runs their
// unroute is gone, and it is pure virtual here.
RMIDIPort::~RMIDIPort() = default;

void RMIDIPort::connectEndpoint(RMIDIEndpoint& endpoint) {
    if (!route(endpoint)) return;
    connected_[endpoint.name()] = &endpoint;
    endpoint.setAttachedPort(this);
}

void RMIDIPort::disconnectEndpoint(RMIDIEndpoint& endpoint) {
    auto it = connected_.find(endpoint.name());
    // Endpoints can share a display name, so the entry is erased only if it belongs to this very
    // endpoint.
    if (it != connected_.end() && it->second == &endpoint) connected_.erase(it);
    if (endpoint.attachedPort() == this) {
        endpoint.setAttachedPort(nullptr);
        if (!endpoint.isStale()) unroute(endpoint);
    }
}

void RMIDIPort::disconnectAllEndpoints() {
    // Each call erases an entry, so begin() is fetched anew every round; a range loop would carry
    // on with an invalid iterator.
    while (!connected_.empty())
        disconnectEndpoint(*connected_.begin()->second);
}

void RMIDIPort::forgetEndpoints() {
    for (auto& [name, ep] : connected_)
        if (ep->attachedPort() == this) ep->setAttachedPort(nullptr);
    connected_.clear();
}

RMIDISendPort::RMIDISendPort(RMIDI& client, std::string name)
    : RMIDIPort(client, std::move(name)) {
    port_ = client_.backend().createOutputPort(name_);
    if (port_ < 0) client_.context().ui().alert1("Could not connect to CorMIDI", "Check AudioMIDI Setup");
}

RMIDISendPort::~RMIDISendPort() {
    // Must precede deletePort, because unroute still uses the port handle.
    disconnectAllEndpoints();
    if (port_ >= 0) client_.backend().deletePort(port_);
}

bool RMIDISendPort::route(RMIDIEndpoint& endpoint) {
    if (endpoint.kind() != RMIDIEndpoint::Kind::Destination) return false;
    // A port that could not be made still records its endpoint; it just carries nothing.
    return port_ < 0 || client_.backend().connectDestination(port_, endpoint.endpoint());
}

void RMIDISendPort::unroute(RMIDIEndpoint& endpoint) {
    if (port_ >= 0) client_.backend().disconnectDestination(port_, endpoint.endpoint());
}

RMIDIReceivePort::RMIDIReceivePort(RMIDI& client, std::string name)
    : RMIDIPort(client, std::move(name)) {
    // The callback captures the state's address and not the port, so that state has to outlive the
    // backend port.
    RMIDIThreadState* state = &client_.threadState();
    // Runs on the backend's thread: it reads two atomics and rewrites the bytes it was handed.
    port_ = client_.backend().createInputPort(name_, [state](RMIDIPacketList& packets) {
        // Relaxed loads are enough, as neither value announces other data to this thread.
        if (!state->synthPortChosen.load(std::memory_order_relaxed)) return;
        const auto ch = static_cast<std::uint8_t>(state->channel.load(std::memory_order_relaxed) & 0x0F);
        packets.forEachMutableData([ch](std::span<std::uint8_t> data) {
            // With channel 5, 0x93 becomes 0x95. Data bytes below 0x80 and system bytes from 0xF0
            // up carry no channel and stay unchanged.
            for (std::uint8_t& b : data)
                if (b >= 0x80 && b <= 0xEF) b = static_cast<std::uint8_t>((b & 0xF0) | ch);
        });
    });
    if (port_ < 0) client_.context().ui().alert1("Could not connect to CoreMIDI", "Check AudioMIDI Setup");
}

RMIDIReceivePort::~RMIDIReceivePort() {
    disconnectAllEndpoints();
    if (port_ >= 0) client_.backend().deletePort(port_);
}

bool RMIDIReceivePort::route(RMIDIEndpoint& endpoint) {
    if (endpoint.kind() != RMIDIEndpoint::Kind::Source) return false;
    return port_ < 0 || client_.backend().connectSource(port_, endpoint.endpoint());
}

void RMIDIReceivePort::unroute(RMIDIEndpoint& endpoint) {
    if (port_ >= 0) client_.backend().disconnectSource(port_, endpoint.endpoint());
}

} // namespace ondrelle
