/*
 * Keeps an in-process set of MIDI endpoints and puts a backend with ports in front of it. Output
 * goes from a port's `send` through `schedule` into a destination's delivered or pending list, and
 * `deliverDue` moves pending packets over once the context clock reaches their time. Input goes
 * the other way: `emit` calls the read procedures that connected ports have routed to a source and
 * records what each one leaves. The studio holds those procedures as bare pointers owned by the
 * backend's ports, so a port must be unrouted before it is destroyed.
 */
#include "midi/virtual/VirtualMidiStudio.h"

#include "ui/Context.h"

#include <algorithm>

namespace ondrelle {

VirtualMidiStudio::VirtualMidiStudio(Context& context)
    : context_(context) {}
VirtualMidiStudio::~VirtualMidiStudio() = default;

namespace {
// Client "Virtual" and name "Synth" give "virtual:Virtual:Synth". The key serves both as the map
// key and as the handle the backend connects and sends by.
std::string keyFor(const std::string& client, const std::string& name) {
    return "virtual:" + client + ":" + name;
}
// `delivered` returns a reference, so an unknown name needs an empty list that outlives the call.
const std::vector<VirtualMidiStudio::Delivery> kNone;
} // namespace

std::string VirtualMidiStudio::addDestination(const std::string& name, const std::string& model,
                                              const std::string& manufacturer, const std::string& client,
                                              std::int32_t deviceID) {
    const std::string key = keyFor(client, name);
    // Adding the same client and name again finds the existing endpoint: its info is replaced,
    // while its delivered and pending packets stay.
    Endpoint& e = destinations_[key];
    e.info = {key, client, name, name, model, manufacturer, RMIDIUniqueIDFor(client, name), deviceID};
    // The order list holds each key once and matches the map's keys; `destinations()` relies on
    // that, since `at` throws for a missing key.
    if (std::find(destinationOrder_.begin(), destinationOrder_.end(), key) == destinationOrder_.end())
        destinationOrder_.push_back(key);
    // Called last, so listeners see the map and the order list already in step.
    changed();
    return key;
}

std::string VirtualMidiStudio::addSource(const std::string& name, const std::string& model,
                                         const std::string& manufacturer, const std::string& client) {
    const std::string key = keyFor(client, name);
    // As with destinations, adding a source again keeps its entry, so the input ports routed to it
    // stay connected.
    Endpoint& e = sources_[key];
    e.info = {key, client, name, name, model, manufacturer, RMIDIUniqueIDFor(client, name), 0};
    if (std::find(sourceOrder_.begin(), sourceOrder_.end(), key) == sourceOrder_.end())
        sourceOrder_.push_back(key);
    changed();
    return key;
}

// Names may repeat across clients. The map is walked in key order, so the match with the smallest
// key wins, not the one added first.
VirtualMidiStudio::Endpoint* VirtualMidiStudio::findByName(std::map<std::string, Endpoint>& m,
                                                           const std::string& name) {
    for (auto& [key, e] : m)
        if (e.info.name == name) return &e;
    return nullptr;
}

bool VirtualMidiStudio::removeDestination(const std::string& name) {
    Endpoint* e = findByName(destinations_, name);
    if (!e) return false;
    // Copied because erasing the map entry destroys `e`, and the key is still needed for the order
    // list.
    const std::string key = e->info.key;
    destinations_.erase(key);
    std::erase(destinationOrder_, key);
    changed();
    return true;
}

bool VirtualMidiStudio::removeSource(const std::string& name) {
    Endpoint* e = findByName(sources_, name);
    if (!e) return false;
    const std::string key = e->info.key;
    sources_.erase(key);
    std::erase(sourceOrder_, key);
    changed();
    return true;
}

std::vector<RMIDIEndpointInfo> VirtualMidiStudio::sources() const {
    std::vector<RMIDIEndpointInfo> out;
    for (const auto& k : sourceOrder_)
        out.push_back(sources_.at(k).info);
    return out;
}

std::vector<RMIDIEndpointInfo> VirtualMidiStudio::destinations() const {
    std::vector<RMIDIEndpointInfo> out;
    for (const auto& k : destinationOrder_)
        out.push_back(destinations_.at(k).info);
    return out;
}

const std::vector<VirtualMidiStudio::Delivery>& VirtualMidiStudio::delivered(const std::string& name) const {
    for (const auto& [key, e] : destinations_)
        if (e.info.name == name) return e.delivered;
    return kNone;
}

// Packets whose time has passed still count here until `deliverDue` moves them.
std::size_t VirtualMidiStudio::pendingCount(const std::string& name) const {
    for (const auto& [key, e] : destinations_)
        if (e.info.name == name) return e.pending.size();
    return 0;
}

// The clock is read once, so all packets of one call share the same `deliveredAt`. With now at 100
// and pending stamps 150, 50 and 100, the sort gives 50, 100, 150; the first two are delivered,
// 150 stays and 2 is returned.
std::size_t VirtualMidiStudio::deliverDue() {
    const std::uint64_t now = context_.clock().nowNanos();
    std::size_t n = 0;
    for (auto& [key, e] : destinations_) {
        // Due packets go out in time order (stable for equal times, as they were sent).
        std::stable_sort(e.pending.begin(), e.pending.end(),
                         [](const Delivery& a, const Delivery& b) { return a.timeStamp < b.timeStamp; });
        auto due = e.pending.begin();
        while (due != e.pending.end() && due->timeStamp <= now) {
            due->deliveredAt = now;
            e.delivered.push_back(std::move(*due));
            ++due;
            ++n;
        }
        // Drops the moved-from entries in one step; erasing inside the loop would invalidate
        // `due`.
        e.pending.erase(e.pending.begin(), due);
    }
    return n;
}

// Pending packets are kept and can still be delivered later.
void VirtualMidiStudio::clearDeliveries() {
    for (auto& [key, e] : destinations_)
        e.delivered.clear();
    received_.clear();
}

void VirtualMidiStudio::emit(const std::string& sourceName,
                             const std::vector<std::vector<std::uint8_t>>& packets) {
    Endpoint* e = findByName(sources_, sourceName);
    if (!e) return;
    // The list is built anew for each port, so what one read procedure does to its list does not
    // show in the next port's.
    for (auto& [port, proc] : e->inputs) {
        RMIDIPacketList list;
        for (const auto& p : packets)
            list.add(0, p);
        (*proc)(list);
        // Recorded after the procedure has run, so the reception shows the list as it was left.
        Reception r{port, {}};
        list.forEach(
            [&](const RMIDIPacketList::Packet& p) { r.packets.emplace_back(p.data.begin(), p.data.end()); });
        received_.push_back(std::move(r));
    }
}

int VirtualMidiStudio::addListener(Listener l) {
    const int id = nextListener_++;
    listeners_.emplace(id, std::move(l));
    return id;
}

void VirtualMidiStudio::removeListener(int id) {
    listeners_.erase(id);
}

// Walks a copy, so a listener may add or remove listeners without invalidating the iteration.
void VirtualMidiStudio::changed() {
    auto copy = listeners_;
    for (auto& [id, l] : copy)
        l();
}

bool VirtualMidiStudio::schedule(const std::string& destinationKey, const std::string& fromPort,
                                 const RMIDIPacketList& packets) {
    auto it = destinations_.find(destinationKey);
    if (it == destinations_.end()) return false;
    const std::uint64_t now = context_.clock().nowNanos();
    packets.forEach([&](const RMIDIPacketList::Packet& p) {
        Delivery d{p.timeStamp, 0, fromPort, {p.data.begin(), p.data.end()}};
        // A stamp equal to now counts as due: at now 100, stamps 0 and 100 are recorded at once
        // and 101 waits. The delivered list therefore follows delivery order, which need not be
        // timestamp order.
        if (p.timeStamp == 0 || p.timeStamp <= now) {
            d.deliveredAt = now;
            it->second.delivered.push_back(std::move(d));
        } else {
            it->second.pending.push_back(std::move(d));
        }
    });
    return true;
}

// Drops only what is still waiting; packets already delivered stay on record.
void VirtualMidiStudio::flush(const std::string& destinationKey) {
    auto it = destinations_.find(destinationKey);
    if (it != destinations_.end()) it->second.pending.clear();
}

bool VirtualMidiStudio::hasDestination(const std::string& key) const {
    return destinations_.count(key) != 0;
}
bool VirtualMidiStudio::hasSource(const std::string& key) const {
    return sources_.count(key) != 0;
}

void VirtualMidiStudio::route(const std::string& sourceKey, const std::string& portName,
                              RMIDIReadProc* proc) {
    auto it = sources_.find(sourceKey);
    if (it == sources_.end()) return;
    // A procedure is listed at most once per source, otherwise one `emit` would call it twice.
    for (const auto& [p, existing] : it->second.inputs)
        if (existing == proc) return;
    it->second.inputs.emplace_back(portName, proc);
}

// An unknown key is ignored, so a port may still name a source that has since been removed.
void VirtualMidiStudio::unroute(const std::string& sourceKey, RMIDIReadProc* proc) {
    auto it = sources_.find(sourceKey);
    if (it == sources_.end()) return;
    std::erase_if(it->second.inputs, [&](const auto& in) { return in.second == proc; });
}

// ---------------------------------------------------------------------------------------------

namespace {

class VirtualMidiBackend final : public RMIDIBackend {
public:
    explicit VirtualMidiBackend(Context& context)
        : context_(context)
        , studio_(context.instance<VirtualMidiStudio>())
        , alive_(std::make_shared<int>(0)) {
        // The posted task can outlive the backend. It holds only a weak pointer, which expires
        // with `alive_`, so a late task does nothing instead of touching a destroyed object.
        std::weak_ptr<int> alive = alive_;
        listener_ = studio_.addListener([this, alive] {
            // Setup changes reach the client on the next turn of the main loop, like a service's.
            context_.eventLoop().post([this, alive] {
                if (alive.lock()) setupChanged();
            });
        });
    }
    ~VirtualMidiBackend() override {
        studio_.removeListener(listener_);
        // The studio holds raw pointers to the read procedures, so they are withdrawn before
        // `ports_` frees them.
        for (auto& [h, p] : ports_)
            for (const auto& src : p.sources)
                studio_.unroute(src, p.readProc.get());
    }

    std::string_view kind() const override { return "virtual"; }
    std::vector<RMIDIEndpointInfo> sources() override { return studio_.sources(); }
    std::vector<RMIDIEndpointInfo> destinations() override { return studio_.destinations(); }

    RMIDIPortHandle createOutputPort(const std::string& name) override {
        if (studio_.refusesPorts()) return -1;
        // Handles count up from 1 and are not reused after a port is deleted, so -1 can only mean
        // refusal.
        const int h = next_++;
        ports_[h] = Port{name, true, nullptr, {}};
        return h;
    }
    RMIDIPortHandle createInputPort(const std::string& name, RMIDIReadProc readProc) override {
        if (studio_.refusesPorts()) return -1;
        const int h = next_++;
        // The procedure lives on the heap, so the address given to `route` stays the same when the
        // `Port` is moved into the map.
        ports_[h] = Port{name, false, std::make_unique<RMIDIReadProc>(std::move(readProc)), {}};
        return h;
    }
    void deletePort(RMIDIPortHandle port) override {
        auto it = ports_.find(port);
        if (it == ports_.end()) return;
        // Output ports have no sources, so their null `readProc` is never dereferenced here.
        for (const auto& src : it->second.sources)
            studio_.unroute(src, it->second.readProc.get());
        ports_.erase(it);
    }
    bool connectSource(RMIDIPortHandle inputPort, const std::string& sourceKey) override {
        auto it = ports_.find(inputPort);
        if (it == ports_.end() || it->second.output || !studio_.hasSource(sourceKey)) return false;
        // Routes even when the port already lists the source: a source removed and added again has
        // lost its inputs and needs the new route. The check below only keeps the port's own list
        // free of duplicates.
        studio_.route(sourceKey, it->second.name, it->second.readProc.get());
        if (std::find(it->second.sources.begin(), it->second.sources.end(), sourceKey) ==
            it->second.sources.end())
            it->second.sources.push_back(sourceKey);
        return true;
    }
    void disconnectSource(RMIDIPortHandle inputPort, const std::string& sourceKey) override {
        auto it = ports_.find(inputPort);
        if (it == ports_.end() || it->second.output) return;
        studio_.unroute(sourceKey, it->second.readProc.get());
        std::erase(it->second.sources, sourceKey);
    }
    // Nothing is stored, because `send` names its destination by key on every call and `schedule`
    // looks it up again.
    bool connectDestination(RMIDIPortHandle outputPort, const std::string& key) override {
        return ports_.count(outputPort) && studio_.hasDestination(key);
    }
    void disconnectDestination(RMIDIPortHandle, const std::string&) override {}
    bool send(RMIDIPortHandle outputPort, const std::string& destinationKey,
              const RMIDIPacketList& packets) override {
        auto it = ports_.find(outputPort);
        if (it == ports_.end() || !it->second.output) return false;
        return studio_.schedule(destinationKey, it->second.name, packets);
    }
    void flushOutput(const std::string& destinationKey) override { studio_.flush(destinationKey); }

private:
    struct Port {
        std::string name;
        bool output;
        std::unique_ptr<RMIDIReadProc> readProc;
        // Keys of the connected sources, kept so that deleting the port or the backend can undo
        // each route.
        std::vector<std::string> sources;
    };
    Context& context_;
    VirtualMidiStudio& studio_;
    std::shared_ptr<int> alive_;
    int listener_ = 0;
    std::map<int, Port> ports_;
    int next_ = 1;
};

} // namespace

std::unique_ptr<RMIDIBackend> openVirtualMidiBackend(Context& context) {
    return std::make_unique<VirtualMidiBackend>(context);
}

} // namespace ondrelle
