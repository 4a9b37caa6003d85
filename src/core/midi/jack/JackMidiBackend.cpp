#include "midi/jack/JackMidiBackend.h"

#include "midi/ClockOffset.h"
#include "midi/MidiMessages.h"
#include "ui/Context.h"
#include "util/Log.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

namespace ondrelle {
namespace {

constexpr std::size_t kMaxPorts = 16;
// Every event is one complete message. The first bytes of a message wait in its slot; the rest
// of a longer one (system exclusive) in a chain of blocks, all taken from pools made when the
// backend opens, so the process thread never allocates.
constexpr std::size_t kInlineData = 16;
constexpr std::size_t kBlockData = 256;
constexpr std::uint32_t kNoBlock = 0xFFFFFFFF;
constexpr std::size_t kInputListBytes = 16384;

// kNow: a packet stamped "at once"; its time is when it was sent, so it keeps its place among
// packets stamped in the (near) past, and it does not count as late.
enum : std::uint8_t { kData = 0, kFlush = 1, kNow = 2 };

/// One record of the main thread -> process thread queue; `len` data bytes follow it.
struct Record {
    /// Host time to deliver at. Events wait in host time and are turned into JACK time only when
    /// their period comes, so a refined clock offset moves them all alike and never reorders them.
    std::uint64_t hostNanos;
    std::uint32_t dest; ///< destination id (for flushing)
    std::uint16_t len;
    std::uint8_t kind;
    std::uint8_t port;
};
static_assert(sizeof(Record) == 16);
constexpr std::size_t kMaxRecordData = 0xFFFF;

struct Pending {
    std::uint64_t hostNanos = 0;
    std::uint64_t seq = 0; ///< arrival order, which is send order: it breaks ties of equal times
    std::uint32_t dest = 0;
    std::uint32_t blocks = kNoBlock; ///< the bytes after the first kInlineData, chained
    std::uint16_t len = 0;
    std::uint8_t port = 0;
    bool used = false;
    bool immediate = false;
    std::array<std::uint8_t, kInlineData> head{};
};

std::size_t blocksFor(std::size_t len) {
    return len > kInlineData ? (len - kInlineData + kBlockData - 1) / kBlockData : 0;
}

struct PortSlot {
    std::atomic<jack_port_t*> live{nullptr}; ///< what the process thread sees
    jack_port_t* owned = nullptr;            ///< the main thread's registration
    bool output = false;
    RMIDIReadProc readProc;
    std::string name;
};

void quiet(const char*) {}

class JackBackend final : public JackMidiBackend {
public:
    JackBackend(Context& context, jack_client_t* client, const JackMidiConfig& config)
        : context_(context)
        , client_(client)
        , pool_(std::max<std::size_t>(config.pendingSlots, 16)) {
        ring_ = jack_ringbuffer_create(std::max<std::size_t>(config.ringBytes, 4096));
        if (ring_) jack_ringbuffer_mlock(ring_);
        free_.resize(pool_.size());
        for (std::size_t i = 0; i < pool_.size(); ++i)
            free_[i] = static_cast<std::uint32_t>(pool_.size() - 1 - i);
        freeCount_ = pool_.size();
        const std::size_t blocks = std::max<std::size_t>(blocksFor(kInlineData + config.pendingBytes), 1);
        blockData_.resize(blocks * kBlockData);
        blockNext_.assign(blocks, kNoBlock);
        blockFree_.resize(blocks);
        for (std::size_t i = 0; i < blocks; ++i)
            blockFree_[i] = static_cast<std::uint32_t>(blocks - 1 - i);
        blockFreeCount_ = blocks;
        // The longest message that can wait: the ring holds it with its record, the blocks the
        // part after its slot's bytes.
        ringCapacity_ = ring_ ? jack_ringbuffer_write_space(ring_) : 0;
        maxQueued_ = std::min({kMaxRecordData, ringCapacity_ - std::min(ringCapacity_, sizeof(Record)),
                               kInlineData + blocks * kBlockData});
        due_.resize(pool_.size());
        inList_.reserve(kInputListBytes);
        period_ = jack_get_buffer_size(client_);
        rate_ = jack_get_sample_rate(client_);
    }

    bool start() {
        if (!ring_) return false;
        // Before the first period: every packet is converted with this offset from the start.
        for (int round = 0; round < 4; ++round)
            if (clockOffset_.refine(measureOffset(), hostNow())) break;
        if (!clockOffset_.started()) clockOffset_.start(measureOffset(), hostNow()); // the best there is
        offsetNanos_.store(clockOffset_.nanos(), std::memory_order_release);
        jack_set_process_callback(client_, &JackBackend::processThunk, this);
        jack_set_port_registration_callback(client_, &JackBackend::portRegistered, this);
        jack_set_port_connect_callback(client_, &JackBackend::portConnected, this);
        jack_set_buffer_size_callback(client_, &JackBackend::bufferSizeChanged, this);
        jack_on_shutdown(client_, &JackBackend::shutdown, this);
        if (jack_activate(client_) != 0) return false;
        active_ = true;
        // Setup changes arrive on a JACK thread; the main loop picks them up from here.
        timer_ = context_.eventLoop().repeatingTimer(0.05, [this] {
            if (const std::uint64_t n = tooLarge_.exchange(0); n > 0)
                ODLogf("%llu MIDI message(s) did not fit an empty JACK MIDI buffer and were dropped",
                       static_cast<unsigned long long>(n));
            if (setupDirty_.exchange(false)) setupChanged();
        });
        return true;
    }

    ~JackBackend() override {
        if (timer_) context_.eventLoop().cancelTimer(timer_);
        if (active_ && !dead_) jack_deactivate(client_);
        active_ = false;
        for (auto& s : slots_)
            if (s.owned && !dead_) jack_port_unregister(client_, s.owned);
        jack_client_close(client_);
        if (ring_) jack_ringbuffer_free(ring_);
    }

    std::string_view kind() const override { return "jack"; }
    std::string clientName() const override { return jack_get_client_name(client_); }

    JackMidiStats stats() const override {
        JackMidiStats s;
        s.delivered = delivered_.load();
        s.dropped = dropped_.load();
        s.bytes = bytes_.load();
        s.maxLatenessFrames = maxLate_.load();
        s.periodFrames = period_.load();
        s.sampleRate = rate_;
        return s;
    }
    void resetStats() override {
        delivered_ = 0;
        dropped_ = 0;
        bytes_ = 0;
        maxLate_ = 0;
    }
    std::size_t pendingEvents() const override {
        // The process thread publishes the slots in use before what it took off the ring, so the
        // sum read in this order never misses an event (at worst counts one twice for a moment).
        const std::uint64_t taken = taken_.load(std::memory_order_acquire);
        const std::size_t waiting = pendingCount_.load(std::memory_order_acquire);
        return waiting + static_cast<std::size_t>(queued_.load() - taken);
    }

    std::vector<RMIDIEndpointInfo> sources() override { return list(JackPortIsOutput); }
    std::vector<RMIDIEndpointInfo> destinations() override { return list(JackPortIsInput); }

    RMIDIPortHandle createOutputPort(const std::string& name) override { return makePort(name, true, {}); }
    RMIDIPortHandle createInputPort(const std::string& name, RMIDIReadProc readProc) override {
        return makePort(name, false, std::move(readProc));
    }

    void deletePort(RMIDIPortHandle port) override {
        PortSlot* s = slot(port);
        if (!s) return;
        s->live.store(nullptr, std::memory_order_release);
        waitCycles(2); // the process thread no longer touches it (or its read procedure)
        if (!dead_) jack_port_unregister(client_, s->owned);
        s->owned = nullptr;
        s->readProc = {};
        s->name.clear();
    }

    bool connectSource(RMIDIPortHandle inputPort, const std::string& sourceKey) override {
        PortSlot* s = slot(inputPort);
        if (!s || s->output || dead_) return false;
        const int r = jack_connect(client_, sourceKey.c_str(), jack_port_name(s->owned));
        if (r == 0) awaitConnection(s->owned, sourceKey);
        return r == 0 || r == EEXIST;
    }
    void disconnectSource(RMIDIPortHandle inputPort, const std::string& sourceKey) override {
        PortSlot* s = slot(inputPort);
        if (!s || s->output || dead_) return;
        if (jack_port_connected_to(s->owned, sourceKey.c_str()))
            jack_disconnect(client_, sourceKey.c_str(), jack_port_name(s->owned));
    }
    bool connectDestination(RMIDIPortHandle outputPort, const std::string& key) override {
        PortSlot* s = slot(outputPort);
        if (!s || !s->output || dead_) return false;
        const int r = jack_connect(client_, jack_port_name(s->owned), key.c_str());
        if (r == 0) awaitConnection(s->owned, key);
        return r == 0 || r == EEXIST;
    }
    void disconnectDestination(RMIDIPortHandle outputPort, const std::string& key) override {
        PortSlot* s = slot(outputPort);
        if (!s || !s->output || dead_) return;
        if (jack_port_connected_to(s->owned, key.c_str()))
            jack_disconnect(client_, jack_port_name(s->owned), key.c_str());
    }

    bool send(RMIDIPortHandle outputPort, const std::string& destinationKey,
              const RMIDIPacketList& packets) override {
        PortSlot* s = slot(outputPort);
        if (!s || !s->output || dead_) return false;
        // What the port carries reaches its connections: send only to a destination it reaches.
        if (!jack_port_connected_to(s->owned, destinationKey.c_str())) return false;
        // Checked whole before anything is queued: a list goes out entirely or not at all.
        if (!splitMidiMessages(packets, messages_)) {
            ODLog("MIDI bytes not sent: " + messages_.problem());
            return false;
        }
        if (messages_.empty()) return true;
        // Any port buffer and the queues hold a message this short.
        if (messages_.longest() > kBlockData) {
            if (const std::size_t limit = largestMessage(); messages_.longest() > limit) {
                ODLogf("A MIDI message of %zu bytes is longer than a JACK MIDI event can be (%zu bytes); "
                       "nothing was sent",
                       messages_.longest(), limit);
                return false;
            }
        }
        const std::size_t need = messages_.size() * sizeof(Record) + messages_.totalBytes();
        if (jack_ringbuffer_write_space(ring_) < need) {
            if (need > ringCapacity_)
                ODLogf("%zu MIDI messages (%zu bytes) in one send are more than the output queue holds; "
                       "nothing was sent",
                       messages_.size(), messages_.totalBytes());
            else
                ODLog("MIDI output queue is full; a message was not sent");
            return false;
        }
        const std::uint32_t dest = destId(destinationKey);
        // The send time only places packets stamped "at once"; timestamped ones keep their stamp.
        const std::uint64_t sentAt = hostNow();
        if (clockOffset_.refineDue(sentAt) && clockOffset_.refine(measureOffset(), sentAt))
            offsetNanos_.store(clockOffset_.nanos(), std::memory_order_release);
        // Staged whole and written in one go: fewer ring calls, and the process thread finds
        // each record's bytes complete behind it.
        staging_.resize(need);
        std::size_t at = 0;
        messages_.forEach([&](const MidiMessageList::Message& m) {
            const bool now = m.timeStamp == 0;
            const Record r{now ? sentAt : m.timeStamp, dest, static_cast<std::uint16_t>(m.bytes.size()),
                           now ? kNow : kData, static_cast<std::uint8_t>(outputPort)};
            std::memcpy(staging_.data() + at, &r, sizeof r);
            std::memcpy(staging_.data() + at + sizeof r, m.bytes.data(), m.bytes.size());
            at += sizeof r + m.bytes.size();
        });
        queued_.fetch_add(messages_.size()); // before the process thread can take them
        jack_ringbuffer_write(ring_, staging_.data(), need);
        return true;
    }

    void flushOutput(const std::string& destinationKey) override {
        auto it = destIds_.find(destinationKey);
        if (it == destIds_.end() || !ring_) return;
        const Record r{0, it->second, 0, kFlush, 0};
        for (int tries = 0; tries < 200; ++tries) {
            if (jack_ringbuffer_write_space(ring_) >= sizeof r) {
                jack_ringbuffer_write(ring_, reinterpret_cast<const char*>(&r), sizeof r);
                return;
            }
            if (dead_) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ODLog("MIDI output queue is full; pending output could not be dropped");
    }

    bool waitUntilSent(double maxSeconds) override {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
        while (pendingEvents() > 0 && !dead_ && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const bool empty = pendingEvents() == 0;
        waitCycles(1); // the last period's buffer has been handed on
        return empty;
    }

private:
    // ---- main thread -------------------------------------------------------------------------
    std::uint64_t hostNow() const { return context_.clock().nowNanos(); }

    /// The longest message that can be sent: it must fit an empty port buffer (JACK's MIDI
    /// buffers have a fixed size, which the process thread reads off the first output port) and
    /// the queues on its way there.
    std::size_t largestMessage() {
        if (maxEvent_.load(std::memory_order_relaxed) == 0) waitCycles(2); // a port just made
        const std::size_t fits = maxEvent_.load(std::memory_order_relaxed);
        return fits ? std::min(fits, maxQueued_) : maxQueued_;
    }

    /// JACK time (microseconds, the system's monotonic clock) bracketed by two host clock reads;
    /// half a microsecond is added because JACK truncates to whole microseconds.
    ClockOffset::Sample measureOffset() const {
        return ClockOffset::measure([this] { return hostNow(); },
                                    [] { return static_cast<std::int64_t>(jack_get_time()) * 1000 + 500; });
    }

    PortSlot* slot(RMIDIPortHandle h) {
        if (h < 0 || static_cast<std::size_t>(h) >= kMaxPorts || !slots_[h].owned) return nullptr;
        return &slots_[h];
    }

    RMIDIPortHandle makePort(const std::string& name, bool output, RMIDIReadProc proc) {
        if (dead_) return -1;
        for (std::size_t i = 0; i < kMaxPorts; ++i) {
            PortSlot& s = slots_[i];
            if (s.owned) continue;
            jack_port_t* p = jack_port_register(client_, name.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                                output ? JackPortIsOutput : JackPortIsInput, 0);
            if (!p) return -1;
            s.owned = p;
            s.output = output;
            s.readProc = std::move(proc);
            s.name = name;
            s.live.store(p, std::memory_order_release);
            return static_cast<RMIDIPortHandle>(i);
        }
        return -1;
    }

    std::uint32_t destId(const std::string& key) {
        auto [it, inserted] = destIds_.emplace(key, static_cast<std::uint32_t>(destIds_.size() + 1));
        return it->second;
    }

    /// The server takes a new connection into its graph a few periods after jack_connect returns
    /// (longer on a loaded machine); until then it is not listed and what is sent reaches
    /// nobody. Waiting here (a route is chosen rarely) lets a send right after it arrive.
    void awaitConnection(jack_port_t* own, const std::string& other) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!jack_port_connected_to(own, other.c_str()) && !dead_ &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void waitCycles(std::uint64_t n) {
        if (!active_ || dead_) return;
        const std::uint64_t target = cycles_.load() + n;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        while (cycles_.load() < target && !dead_ && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::vector<RMIDIEndpointInfo> list(unsigned long flags) {
        std::vector<RMIDIEndpointInfo> out;
        if (dead_) return out;
        const char** names = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, flags);
        if (!names) return out;
        const std::string own = std::string(jack_get_client_name(client_)) + ":";
        for (const char** n = names; *n; ++n) {
            std::string full = *n;
            if (full.rfind(own, 0) == 0) continue; // our own ports are not endpoints
            const auto colon = full.find(':');
            RMIDIEndpointInfo info;
            info.key = full;
            info.clientName = colon == std::string::npos ? std::string() : full.substr(0, colon);
            info.portName = colon == std::string::npos ? full : full.substr(colon + 1);
            info.name = full;
            info.model = info.clientName;
            info.uniqueID = RMIDIUniqueIDFor(info.clientName, info.portName);
            out.push_back(std::move(info));
        }
        jack_free(names);
        return out;
    }

    // ---- JACK threads --------------------------------------------------------------------------
    static int processThunk(jack_nframes_t nframes, void* arg) {
        static_cast<JackBackend*>(arg)->process(nframes);
        return 0;
    }
    static void portRegistered(jack_port_id_t, int, void* arg) {
        static_cast<JackBackend*>(arg)->setupDirty_ = true;
    }
    static void portConnected(jack_port_id_t, jack_port_id_t, int, void* arg) {
        static_cast<JackBackend*>(arg)->setupDirty_ = true;
    }
    static int bufferSizeChanged(jack_nframes_t n, void* arg) {
        static_cast<JackBackend*>(arg)->period_ = n;
        return 0;
    }
    static void shutdown(void* arg) {
        auto* self = static_cast<JackBackend*>(arg);
        self->dead_ = true;
        self->setupDirty_ = true;
    }

    void release(std::uint32_t i) {
        Pending& p = pool_[i];
        for (std::uint32_t b = p.blocks; b != kNoBlock;) {
            const std::uint32_t next = blockNext_[b];
            blockFree_[blockFreeCount_++] = b;
            b = next;
        }
        p.blocks = kNoBlock;
        p.used = false;
        free_[freeCount_++] = i;
        --usedCount_;
    }

    /// Takes one message's bytes off the ring into a slot and its blocks (there is room for them).
    void readData(Pending& p, std::size_t len) {
        const std::size_t first = std::min(len, kInlineData);
        if (first) jack_ringbuffer_read(ring_, reinterpret_cast<char*>(p.head.data()), first);
        std::uint32_t* link = &p.blocks;
        for (std::size_t left = len - first; left > 0;) {
            const std::uint32_t b = blockFree_[--blockFreeCount_];
            const std::size_t n = std::min(left, kBlockData);
            jack_ringbuffer_read(ring_, reinterpret_cast<char*>(blockData_.data() + b * kBlockData), n);
            *link = b;
            link = &blockNext_[b];
            left -= n;
        }
        *link = kNoBlock;
    }

    /// Copies a waiting message into the event space JACK reserved for it.
    void copyData(const Pending& p, jack_midi_data_t* out) const {
        const std::size_t first = std::min<std::size_t>(p.len, kInlineData);
        std::memcpy(out, p.head.data(), first);
        std::size_t at = first;
        for (std::uint32_t b = p.blocks; b != kNoBlock && at < p.len; b = blockNext_[b]) {
            const std::size_t n = std::min(p.len - at, kBlockData);
            std::memcpy(out + at, blockData_.data() + b * kBlockData, n);
            at += n;
        }
    }

    /// The time span of the period being processed, from JACK's own frame/time mapping of it.
    struct Period {
        jack_nframes_t startFrame = 0;
        jack_nframes_t frames = 0;
        std::int64_t startNanos = 0; ///< JACK time of the period's first frame
        std::int64_t endNanos = 0;   ///< JACK time of the next period's first frame

        /// The frame offset in this period of a time not after its end (earlier times: 0).
        [[nodiscard]] jack_nframes_t offsetOf(std::int64_t t) const {
            if (t <= startNanos || endNanos <= startNanos) return 0;
            const std::int64_t span = endNanos - startNanos;
            const std::int64_t f = ((t - startNanos) * frames + span / 2) / span;
            return static_cast<jack_nframes_t>(std::min<std::int64_t>(f, frames - 1));
        }
        /// How many frames before the period's start a time lies (0 when it does not).
        [[nodiscard]] std::uint32_t framesBefore(std::int64_t t) const {
            if (t >= startNanos || endNanos <= startNanos) return 0;
            const double late = std::ceil(static_cast<double>(startNanos - t) * frames /
                                          static_cast<double>(endNanos - startNanos));
            return static_cast<std::uint32_t>(std::min(late, 4.0e9));
        }
        /// The JACK time of a frame offset in this period.
        [[nodiscard]] std::int64_t timeOf(jack_nframes_t offset) const {
            if (frames == 0) return startNanos;
            return startNanos + (endNanos - startNanos) * static_cast<std::int64_t>(offset) / frames;
        }
    };

    Period currentPeriod(jack_nframes_t nframes) const {
        Period p;
        p.frames = nframes;
        jack_time_t now = 0, next = 0;
        float periodUsecs = 0;
        if (jack_get_cycle_times(client_, &p.startFrame, &now, &next, &periodUsecs) != 0) {
            p.startFrame = jack_last_frame_time(client_);
            now = jack_frames_to_time(client_, p.startFrame);
            next = jack_frames_to_time(client_, p.startFrame + nframes);
        }
        p.startNanos = static_cast<std::int64_t>(now) * 1000;
        p.endNanos = static_cast<std::int64_t>(next) * 1000;
        return p;
    }

    /// The process callback: no locks, no allocation, no system calls besides JACK's own.
    void process(jack_nframes_t nframes) {
        const Period period = currentPeriod(nframes);
        // Read once: every event of this period is converted with the same offset.
        const std::int64_t offset = offsetNanos_.load(std::memory_order_acquire);
        const auto jackTimeOf = [offset](std::uint64_t hostNanos) {
            return static_cast<std::int64_t>(hostNanos) + offset;
        };
        std::array<void*, kMaxPorts> bufs{};
        std::array<bool, kMaxPorts> full{};

        for (std::size_t i = 0; i < kMaxPorts; ++i) {
            jack_port_t* p = slots_[i].live.load(std::memory_order_acquire);
            if (!p) continue;
            bufs[i] = jack_port_get_buffer(p, nframes);
            if (slots_[i].output) {
                jack_midi_clear_buffer(bufs[i]);
                maxEvent_.store(jack_midi_max_event_size(bufs[i]), std::memory_order_relaxed);
                continue;
            }
            const jack_nframes_t n = jack_midi_get_event_count(bufs[i]);
            if (n == 0 || !slots_[i].readProc) continue;
            inList_.clear();
            for (jack_nframes_t e = 0; e < n; ++e) {
                jack_midi_event_t ev;
                if (jack_midi_event_get(&ev, bufs[i], e) != 0) continue;
                if (inList_.usedSize() + RMIDIPacketList::kPacketHeaderSize + ev.size >
                    inList_.bytes().size())
                    break;
                // Incoming packets carry host time, like everything the layer hands out.
                const std::int64_t t = period.timeOf(std::min(ev.time, nframes)) - offset;
                inList_.add(static_cast<std::uint64_t>(std::max<std::int64_t>(t, 1)),
                            std::span<const std::uint8_t>(ev.buffer, ev.size));
            }
            slots_[i].readProc(inList_);
        }

        // Take in what the main thread queued, in order.
        std::uint64_t taken = 0;
        while (true) {
            const std::size_t avail = jack_ringbuffer_read_space(ring_);
            if (avail < sizeof(Record)) break;
            Record r;
            jack_ringbuffer_peek(ring_, reinterpret_cast<char*>(&r), sizeof r);
            if (r.kind == kFlush) {
                jack_ringbuffer_read_advance(ring_, sizeof r);
                for (std::uint32_t i = 0; i < pool_.size(); ++i)
                    if (pool_[i].used && pool_[i].dest == r.dest) {
                        release(i);
                        dropped_.fetch_add(1, std::memory_order_relaxed);
                    }
                continue;
            }
            // With no slot or blocks free the rest waits in the ring, in order, for a later period.
            if (avail < sizeof r + r.len || freeCount_ == 0 || blockFreeCount_ < blocksFor(r.len)) break;
            jack_ringbuffer_read_advance(ring_, sizeof r);
            const std::uint32_t idx = free_[--freeCount_];
            Pending& p = pool_[idx];
            p.hostNanos = r.hostNanos;
            p.dest = r.dest;
            p.len = r.len;
            p.port = r.port;
            p.seq = seq_++;
            p.immediate = r.kind == kNow;
            p.used = true;
            ++usedCount_;
            readData(p, r.len);
            ++taken;
        }

        // Write what is due in this period, in timestamp order, equal times in send order. An
        // event is due in the period whose span holds its time; converting it only now, with
        // this period's mapping, keeps it within the period even when JACK's estimate of the
        // period's length wavers under load (extrapolating far ahead would magnify that).
        std::size_t due = 0;
        if (usedCount_ > 0) {
            for (std::uint32_t i = 0; i < pool_.size(); ++i) {
                Pending& p = pool_[i];
                if (!p.used) continue;
                if (p.port >= kMaxPorts || !bufs[p.port] || !slots_[p.port].output) {
                    release(i); // its port went away
                    dropped_.fetch_add(1, std::memory_order_relaxed);
                    continue;
                }
                if (jackTimeOf(p.hostNanos) < period.endNanos) due_[due++] = i;
            }
        }
        std::sort(due_.begin(), due_.begin() + static_cast<std::ptrdiff_t>(due),
                  [this](std::uint32_t a, std::uint32_t b) {
                      const Pending& x = pool_[a];
                      const Pending& y = pool_[b];
                      return x.hostNanos != y.hostNanos ? x.hostNanos < y.hostNanos : x.seq < y.seq;
                  });
        std::uint32_t late = 0;
        for (std::size_t k = 0; k < due; ++k) {
            const std::uint32_t i = due_[k];
            Pending& p = pool_[i];
            if (full[p.port]) continue; // keep the port's order: the rest waits for the next period
            void* buf = bufs[p.port];
            if (p.len > jack_midi_max_event_size(buf)) {
                if (jack_midi_get_event_count(buf) > 0) {
                    full[p.port] = true;
                    continue;
                }
                // Not even an empty buffer holds it (the server's buffers shrank since it was sent).
                release(i);
                dropped_.fetch_add(1, std::memory_order_relaxed);
                tooLarge_.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            const std::int64_t t = jackTimeOf(p.hostNanos);
            jack_midi_data_t* out = jack_midi_event_reserve(buf, period.offsetOf(t), p.len);
            if (!out) {
                full[p.port] = true;
                continue;
            }
            copyData(p, out);
            if (!p.immediate) late = std::max(late, period.framesBefore(t));
            bytes_.fetch_add(p.len, std::memory_order_relaxed);
            release(i);
            delivered_.fetch_add(1, std::memory_order_relaxed);
        }
        for (std::uint32_t seen = maxLate_.load(std::memory_order_relaxed);
             late > seen && !maxLate_.compare_exchange_weak(seen, late, std::memory_order_relaxed);) {
        }
        pendingCount_.store(usedCount_, std::memory_order_release);
        if (taken) taken_.fetch_add(taken, std::memory_order_release);
        cycles_.fetch_add(1, std::memory_order_release);
    }

    Context& context_;
    jack_client_t* client_;
    jack_ringbuffer_t* ring_ = nullptr;
    std::array<PortSlot, kMaxPorts> slots_;
    std::map<std::string, std::uint32_t> destIds_;
    EventLoop::TimerId timer_ = 0;
    bool active_ = false;
    std::atomic<bool> dead_{false};
    std::atomic<bool> setupDirty_{false};
    std::atomic<std::uint64_t> cycles_{0};
    std::atomic<std::uint64_t> delivered_{0};
    std::atomic<std::uint64_t> dropped_{0};
    std::atomic<std::uint64_t> bytes_{0};
    std::atomic<std::uint64_t> tooLarge_{0};
    std::atomic<std::size_t> maxEvent_{0}; ///< the largest event an empty port buffer holds
    std::atomic<std::uint64_t> queued_{0}; ///< messages written to the ring (main thread)
    std::atomic<std::uint64_t> taken_{0};  ///< messages taken off it (process thread)
    std::size_t ringCapacity_ = 0;         ///< bytes the empty ring takes
    std::size_t maxQueued_ = 0;
    MidiMessageList messages_;  ///< main thread: the messages of the list being sent
    std::vector<char> staging_; ///< main thread: their records, as they go into the ring
    std::atomic<std::uint32_t> maxLate_{0};
    std::atomic<std::uint32_t> period_{0};
    std::atomic<std::size_t> pendingCount_{0};
    std::uint32_t rate_ = 0;
    ClockOffset clockOffset_; ///< main thread; what the process thread uses is `offsetNanos_`
    std::atomic<std::int64_t> offsetNanos_{0};
    static_assert(std::atomic<std::int64_t>::is_always_lock_free);
    // Process thread only.
    std::vector<Pending> pool_;
    std::vector<std::uint32_t> free_;
    std::size_t freeCount_ = 0;
    std::vector<std::uint8_t> blockData_;
    std::vector<std::uint32_t> blockNext_;
    std::vector<std::uint32_t> blockFree_;
    std::size_t blockFreeCount_ = 0;
    std::size_t usedCount_ = 0;
    std::vector<std::uint32_t> due_;
    std::uint64_t seq_ = 0;
    RMIDIPacketList inList_;
};

} // namespace

std::unique_ptr<JackMidiBackend> openJackMidiBackend(Context& context, const std::string& clientName,
                                                     const JackMidiConfig& config, std::string* whyNot) {
    // libjack prints to stderr when no server runs, which is a normal state here.
    jack_set_error_function(&quiet);
    jack_set_info_function(&quiet);
    int options = JackNoStartServer;
    if (!config.serverName.empty()) options |= JackServerName;
    jack_status_t status{};
    jack_client_t* client =
        config.serverName.empty()
            ? jack_client_open(clientName.c_str(), static_cast<jack_options_t>(options), &status)
            : jack_client_open(clientName.c_str(), static_cast<jack_options_t>(options), &status,
                               config.serverName.c_str());
    if (!client) {
        if (whyNot) *whyNot = "no JACK server answers";
        return nullptr;
    }
    auto backend = std::make_unique<JackBackend>(context, client, config);
    if (!backend->start()) {
        if (whyNot) *whyNot = "the JACK client could not be activated";
        return nullptr;
    }
    return backend;
}

} // namespace ondrelle
