/*
 * Links a source or destination to at most one port and sends messages through it. Attaching
 * leaves the old port first, then has the new port record the link and call back setAttachedPort.
 * Both sides hold plain pointers to each other, so the two have to be cleared together.
 */
#include "midi/RMIDIEndpoint.h"

#include "midi/RMIDI.h"
#include "ui/Context.h"
#include "util/SettingsKeys.h"

namespace ondrelle {

RMIDIEndpoint::RMIDIEndpoint(RMIDI& client, Kind kind, RMIDIEndpointInfo info)
    : client_(&client)
    , kind_(kind)
    , info_(std::move(info)) {}

RMIDIEndpoint::~RMIDIEndpoint() {
    disconnect();
}

std::shared_ptr<RMIDIEndpoint> RMIDIEndpoint::makeFromEndpoint(RMIDI& client, Kind kind,
                                                               RMIDIEndpointInfo info) {
    return std::make_shared<RMIDIEndpoint>(client, kind, std::move(info));
}

RMIDIPortHandle RMIDIEndpoint::port() const {
    return attachedPort_ ? attachedPort_->port() : -1;
}

void RMIDIEndpoint::usePort(RMIDIPort& port) {
    if (attachedPort_ == &port) return;
    // The old link is gone before the new port is asked, so if that port refuses (a source on an
    // output port, say), the endpoint ends up unattached.
    disconnect();
    port.connectEndpoint(*this);
}

void RMIDIEndpoint::useOutPort(const std::string& portName) {
    if (!client_) return;
    usePort(client_->portOut(portName));
}

void RMIDIEndpoint::useInPort(const std::string& portName) {
    if (!client_) return;
    usePort(client_->portIn(portName));
}

void RMIDIEndpoint::disconnect() {
    if (attachedPort_) attachedPort_->disconnectEndpoint(*this);
    attachedPort_ = nullptr;
}

void RMIDIEndpoint::makeStale() {
    // Clears only this side. The destructor can no longer reach the port afterwards, so the port's
    // map entry has to be dropped separately, as forgetEndpoints does.
    attachedPort_ = nullptr;
    client_ = nullptr;
}

bool RMIDIEndpoint::sendMIDI(const RMIDIMsg& msg) {
    if (!client_ || !attachedPort_ || !attachedPort_->isOutput() || !attachedPort_->isValid()) return false;
    if (!client_->context().settings().boolForKey(keys::midiOn)) return false;
    return client_->backend().send(attachedPort_->port(), info_.key, msg.pktlist());
}

} // namespace ondrelle
