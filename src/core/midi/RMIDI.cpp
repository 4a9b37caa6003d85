/*
 * Keeps one backend client, the named ports made on demand and the endpoint objects of the current
 * setup. The constructor opens the backend, installs the change handler and fills the lists. Each
 * later change runs readStudio, which notes the routes by backend key, retires the old endpoint
 * objects, lists new ones and connects the ports again. An endpoint held across a setup change is
 * therefore stale and has to be looked up again.
 */
#include "midi/RMIDI.h"

#include "ui/Context.h"
#include "util/Log.h"

namespace ondrelle {

// Members are initialised in the order the class declares them, so backendFallback_ already exists
// when openMidiBackend writes its reason there.
RMIDI::RMIDI(Context& context)
    : context_(context)
    , threadState_(context.instance<RMIDIThreadState>())
    , backend_(openMidiBackend(context, "RMIDI", &backendFallback_)) {
    if (!backend_) throw RMIDIClientCreateFailException();
    backend_->setSetupChangedHandler([this] { readStudio(); });
    // Nobody can be observing a client that is still being made (and an observer that asked for
    // the shared instance now would make a second one), so the first reading posts nothing.
    ODLog("Reading Studio");
    getDeviceLists();
}

RMIDI::~RMIDI() {
    outputPorts_.clear();
    inputPorts_.clear();
    // Shared pointers held elsewhere can outlive the client, so the endpoints are cut loose from
    // it here.
    for (auto* list : {&sources_, &destinations_, &vsources_})
        for (auto& ep : *list)
            ep->makeStale();
    // The handler captures this, while the backend itself is destroyed only after this body has
    // run.
    backend_->setSetupChangedHandler({});
}

RMIDISendPort& RMIDI::portOut(const std::string& name) {
    // A new name gets an empty slot here, which marks its first use; later calls return the same
    // port until the name is deleted.
    auto& slot = outputPorts_[name];
    if (!slot) slot = std::make_unique<RMIDISendPort>(*this, name);
    return *slot;
}

RMIDIReceivePort& RMIDI::portIn(const std::string& name) {
    auto& slot = inputPorts_[name];
    if (!slot) slot = std::make_unique<RMIDIReceivePort>(*this, name);
    return *slot;
}

void RMIDI::deleteOutputPort(const std::string& name) {
    outputPorts_.erase(name);
}
void RMIDI::deleteInputPort(const std::string& name) {
    inputPorts_.erase(name);
}

RMIDISendPort* RMIDI::findOutputPort(const std::string& name) const {
    auto it = outputPorts_.find(name);
    return it == outputPorts_.end() ? nullptr : it->second.get();
}

RMIDIReceivePort* RMIDI::findInputPort(const std::string& name) const {
    auto it = inputPorts_.find(name);
    return it == inputPorts_.end() ? nullptr : it->second.get();
}

namespace {
std::shared_ptr<RMIDIEndpoint> findUID(const RMIDI::EndpointList& list, std::int32_t uid) {
    // 0 stands for no ID; without this test a lookup of 0 could return the first endpoint that has
    // none.
    if (uid == 0) return nullptr;
    for (const auto& ep : list)
        if (ep->uid() == uid) return ep;
    return nullptr;
}
std::shared_ptr<RMIDIEndpoint> findKey(const RMIDI::EndpointList& list, const std::string& key) {
    for (const auto& ep : list)
        if (ep->endpoint() == key) return ep;
    return nullptr;
}
} // namespace

std::shared_ptr<RMIDIEndpoint> RMIDI::sourceForUID(std::int32_t uid) const {
    return findUID(sources_, uid);
}
std::shared_ptr<RMIDIEndpoint> RMIDI::destinationForUID(std::int32_t uid) const {
    return findUID(destinations_, uid);
}
std::shared_ptr<RMIDIEndpoint> RMIDI::vsourceForUID(std::int32_t uid) const {
    return findUID(vsources_, uid);
}

void RMIDI::readStudio() {
    ODLog("Reading Studio");
    // Remember the routes, so that an endpoint that is still there keeps its port on its new
    // object; the routes of vanished endpoints are taken down with their pending output.
    struct Route {
        RMIDIPort* port;
        std::string key;
    };
    std::vector<Route> routes;
    auto collect = [&](auto& ports) {
        for (auto& [name, port] : ports) {
            // The key is copied because the endpoint object is retired below; only the key leads
            // to its successor.
            for (const auto& [display, ep] : port->connectedEndpoints())
                routes.push_back({port.get(), ep->endpoint()});
            port->forgetEndpoints();
        }
    };
    collect(inputPorts_);
    collect(outputPorts_);
    for (auto* list : {&sources_, &destinations_, &vsources_}) {
        for (auto& ep : *list)
            ep->makeStale();
        // getDeviceLists appends, so entries left here would stand beside their successors.
        list->clear();
    }
    getDeviceLists();
    for (const Route& r : routes) {
        const auto& list = r.port->isOutput() ? destinations_ : sources_;
        if (auto ep = findKey(list, r.key)) {
            r.port->connectEndpoint(*ep);
        } else if (r.port->isOutput()) {
            // No endpoint has this key any more: drop what is still scheduled for it, then take
            // down the route if the port has a valid handle.
            backend_->flushOutput(r.key);
            if (r.port->isValid()) backend_->disconnectDestination(r.port->port(), r.key);
        } else if (r.port->isValid()) {
            backend_->disconnectSource(r.port->port(), r.key);
        }
    }
    // Posted last, so that observers find the new lists with the surviving routes already
    // restored.
    context_.notifications().post(notifications::rmidiSetupChanged);
}

void RMIDI::getDeviceLists() {
    auto srcs = backend_->sources();
    auto dsts = backend_->destinations();
    ODLogf("sources:%d destinations:%d", static_cast<int>(srcs.size()), static_cast<int>(dsts.size()));
    for (auto& info : srcs)
        sources_.push_back(
            RMIDIEndpoint::makeFromEndpoint(*this, RMIDIEndpoint::Kind::Source, std::move(info)));
    for (auto& info : dsts)
        destinations_.push_back(
            RMIDIEndpoint::makeFromEndpoint(*this, RMIDIEndpoint::Kind::Destination, std::move(info)));
}

void RMIDI::flushOutput(const RMIDIEndpoint& destination) {
    if (destination.kind() == RMIDIEndpoint::Kind::Destination) backend_->flushOutput(destination.endpoint());
}

} // namespace ondrelle
