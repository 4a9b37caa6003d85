/*
 * Implements the MIDI backend on the ALSA sequencer: it lists other clients' ports, opens its own,
 * sends packet lists through a sequencer queue and delivers incoming MIDI. Outgoing data runs from
 * send() through the encoder, which calls output() for each event, to the kernel queue at a time
 * derived from clockOffset_. Incoming events are read on a separate thread, which calls the port's
 * read procedure directly. Setup announcements merely set a flag there, and an event loop timer
 * picks it up. start() has to succeed before the other calls are used, since it makes the queue,
 * the offset, the decoder and the thread.
 */
#include "midi/alsa/AlsaMidiBackend.h"

#include "midi/ClockOffset.h"
#include "midi/alsa/AlsaEventEncoder.h"
#include "ui/Context.h"
#include "util/Log.h"

#include <alsa/asoundlib.h>
#include <poll.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace ondrelle {

// The error_code overload does not throw; a path that cannot be examined counts as absent.
bool alsaSequencerPresent() {
    std::error_code ec;
    return std::filesystem::exists("/dev/snd/seq", ec);
}

namespace {

// A port handle is an index into a fixed array of this many slots, so the reading thread can walk
// the slots while ports are made and deleted.
constexpr std::size_t kMaxPorts = 16;
// Incoming system exclusive messages arrive as sequencer events of their own; others decode
// into a few bytes.
constexpr std::size_t kDecodeBuffer = 256;
constexpr std::size_t kInputListBytes = 16384;
// At 28 bytes a cell this is 56,000 bytes, against 5,600 for 200 cells.
constexpr std::size_t kOutputPoolCells = 2000;

// A slot is free while alsaPort is negative. `live` tells the reading thread whether it may use
// the other fields: it is set after they are filled in and cleared before they are taken away.
struct PortSlot {
    std::atomic<bool> live{false};
    int alsaPort = -1;
    bool output = false;
    RMIDIReadProc readProc;
};

// Reads back the "client:port" keys that list() makes: "24:0" gives client 24, port 0. Numbers
// above 255, as in "300:0", are refused because the address fields are single bytes, and `addr` is
// then left unset.
bool parseAddress(const std::string& key, snd_seq_addr_t& addr) {
    int c = -1, p = -1;
    if (std::sscanf(key.c_str(), "%d:%d", &c, &p) != 2 || c < 0 || c > 255 || p < 0 || p > 255) return false;
    addr.client = static_cast<unsigned char>(c);
    addr.port = static_cast<unsigned char>(p);
    return true;
}

class AlsaBackend final : public RMIDIBackend {
public:
    // Takes over the sequencer handle: the destructor closes it, also when start() has failed.
    AlsaBackend(Context& context, snd_seq_t* seq)
        : context_(context)
        , seq_(seq) {
        client_ = snd_seq_client_id(seq_);
        inList_.reserve(kInputListBytes);
    }

    bool start(const std::string& clientName, std::string* whyNot) {
        snd_seq_set_client_name(seq_, clientName.c_str());
        queue_ = snd_seq_alloc_named_queue(seq_, (clientName + " queue").c_str());
        if (queue_ < 0) return fail(whyNot, "no sequencer queue", queue_);
        snd_seq_start_queue(seq_, queue_, nullptr);
        // The start of the queue is itself an event in the library's output buffer. Without this
        // drain the queue would not run, and the wait for its clock in refineOffset() would run
        // out.
        snd_seq_drain_output(seq_);
        // Packets are scheduled at absolute queue times through one host-to-queue offset, so
        // equal timestamps sent in separate calls get equal queue times (the queue keeps those in
        // the order they came) and a packet's time does not depend on when the send ran.
        refineOffset(true);
        if (!clockOffset_.started()) return fail(whyNot, "the sequencer queue's clock cannot be read", -EIO);
        // The kernel keeps a scheduled system exclusive message in cells of the client's output
        // pool, an event's size (28 bytes) of data each: the default 200 cells would not take a
        // dump of 6,000 bytes. The largest pool lets dumps of tens of kilobytes wait whole.
        snd_seq_set_client_pool_output(seq_, kOutputPoolCells);
        // A private port that hears the system's announcements (the setup changes).
        announcePort_ =
            snd_seq_create_simple_port(seq_, "announce", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                       SND_SEQ_PORT_TYPE_APPLICATION);
        if (announcePort_ >= 0)
            snd_seq_connect_from(seq_, announcePort_, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
        if (!encoder_.ok() || snd_midi_event_new(kDecodeBuffer, &decoder_) < 0)
            return fail(whyNot, "no MIDI event coder", -ENOMEM);
        snd_midi_event_no_status(decoder_, 1); // every decoded message carries its status byte
        // Started last but for the timer, because the thread uses the decoder and hears the
        // announcement port set up above.
        reader_ = std::thread([this] { readLoop(); });
        // Announcements arrive on the reading thread, but setupChanged() runs here on the event
        // loop. The exchange clears the flag in the same step as it reads it, so a burst of
        // announcements within 50 ms gives one call and one that comes during the call is kept for
        // the next tick.
        timer_ = context_.eventLoop().repeatingTimer(0.05, [this] {
            if (setupDirty_.exchange(false)) setupChanged();
        });
        return true;
    }

    // The order matters: the timer's callback and the reading thread both use this object, so they
    // end first. Only then can the decoder and the sequencer handle, which the thread works with,
    // be released. The thread sees stop_ after at most one 20 ms poll, unless a read procedure is
    // still running. After a failed start() the parts not yet made are skipped.
    ~AlsaBackend() override {
        if (timer_) context_.eventLoop().cancelTimer(timer_);
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (queue_ >= 0) snd_seq_free_queue(seq_, queue_);
        if (decoder_) snd_midi_event_free(decoder_);
        snd_seq_close(seq_);
    }

    std::string_view kind() const override { return "alsa"; }

    std::vector<RMIDIEndpointInfo> sources() override {
        return list(SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ);
    }
    std::vector<RMIDIEndpointInfo> destinations() override {
        return list(SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE);
    }

    // Capabilities say what other clients may do with the port: they read from an output port and
    // write to an input port. That is why the flags look reversed here, while sources() and
    // destinations() ask for them from the other side.
    RMIDIPortHandle createOutputPort(const std::string& name) override {
        return makePort(name, true, SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ, {});
    }
    RMIDIPortHandle createInputPort(const std::string& name, RMIDIReadProc readProc) override {
        return makePort(name, false, SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                        std::move(readProc));
    }

    void deletePort(RMIDIPortHandle port) override {
        PortSlot* s = slot(port);
        if (!s) return;
        // The slot is closed to the reading thread before the wait, so later events pass it by;
        // the read procedure is released after the wait, when a call already under way has had
        // time to end.
        s->live = false;
        waitForReader();
        snd_seq_delete_simple_port(seq_, s->alsaPort);
        s->alsaPort = -1;
        s->readProc = {};
    }

    bool connectSource(RMIDIPortHandle inputPort, const std::string& sourceKey) override {
        PortSlot* s = slot(inputPort);
        snd_seq_addr_t a;
        if (!s || s->output || !parseAddress(sourceKey, a)) return false;
        const int r = snd_seq_connect_from(seq_, s->alsaPort, a.client, a.port);
        return r == 0 || r == -EBUSY; // already subscribed
    }
    void disconnectSource(RMIDIPortHandle inputPort, const std::string& sourceKey) override {
        PortSlot* s = slot(inputPort);
        snd_seq_addr_t a;
        if (!s || s->output || !parseAddress(sourceKey, a)) return;
        snd_seq_disconnect_from(seq_, s->alsaPort, a.client, a.port);
    }
    // Sends are addressed to their destination, as on a MIDI service with endpoints.
    bool connectDestination(RMIDIPortHandle outputPort, const std::string& key) override {
        snd_seq_addr_t a;
        return slot(outputPort) && parseAddress(key, a);
    }
    void disconnectDestination(RMIDIPortHandle, const std::string&) override {}

    bool send(RMIDIPortHandle outputPort, const std::string& destinationKey,
              const RMIDIPacketList& packets) override {
        PortSlot* s = slot(outputPort);
        snd_seq_addr_t dest;
        if (!s || !s->output || !parseAddress(destinationKey, dest)) return false;
        snd_seq_port_info_t* pinfo;
        snd_seq_port_info_alloca(&pinfo);
        if (snd_seq_get_any_port_info(seq_, dest.client, dest.port, pinfo) < 0) return false; // gone
        // One reading of the clock serves the whole list, so all packets with timestamp 0 get the
        // same queue time and keep their order.
        const std::uint64_t now = context_.clock().nowNanos();
        if (clockOffset_.refineDue(now)) refineOffset(false);
        // "At once" is the send time: such a packet goes after what is already due, not past it.
        const snd_seq_real_time_t sentAt = queueTimeOf(now);
        std::string problem;
        bool sent = true;
        const bool ok = encoder_.encode(
            packets,
            [&](snd_seq_event_t& ev, std::uint64_t timeStamp) {
                snd_seq_ev_set_source(&ev, static_cast<unsigned char>(s->alsaPort));
                snd_seq_ev_set_dest(&ev, dest.client, dest.port);
                // A time already past is dispatched at once, in time order with the queue.
                snd_seq_real_time_t rt = timeStamp == 0 ? sentAt : queueTimeOf(timeStamp);
                // The 0 makes the time absolute on the queue rather than relative to the moment of
                // sending.
                snd_seq_ev_schedule_real(&ev, queue_, 0, &rt);
                // `sent` records whether it was the sink that stopped the encoder. The log line
                // below is then left out, as it is meant for bytes the encoder refused and
                // `problem` is empty.
                return sent = output(ev);
            },
            &problem);
        if (!ok && sent) ODLog("MIDI bytes not sent: " + problem);
        // The handle is non-blocking, so a full kernel pool answers -EAGAIN. The loop gives it
        // about 100 ms; what is left then stays in the library's buffer for a later drain, as in
        // waitUntilSent().
        for (int tries = 0; tries < 100 && snd_seq_drain_output(seq_) == -EAGAIN; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return ok;
    }

    // Removes events for this one destination that have not been delivered yet; those for other
    // destinations stay scheduled. Note-offs stamped for later are among the events removed.
    void flushOutput(const std::string& destinationKey) override {
        snd_seq_addr_t dest;
        if (!parseAddress(destinationKey, dest)) return;
        snd_seq_remove_events_t* rm;
        snd_seq_remove_events_alloca(&rm);
        snd_seq_remove_events_set_condition(rm, SND_SEQ_REMOVE_OUTPUT | SND_SEQ_REMOVE_DEST);
        snd_seq_remove_events_set_dest(rm, &dest);
        snd_seq_remove_events_set_queue(rm, queue_);
        snd_seq_remove_events(seq_, rm);
    }

    // Waits for the library's buffer to reach the kernel, not for the events to be played: those
    // with later times may still be in the queue. The deadline is looked at after a drain, so even
    // 0 seconds makes one attempt.
    bool waitUntilSent(double maxSeconds) override {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
        while (snd_seq_drain_output(seq_) == -EAGAIN) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

private:
    /// The queue's own clock (nanoseconds since it started); -1 when it cannot be read.
    std::int64_t queueNanos() {
        snd_seq_queue_status_t* status;
        snd_seq_queue_status_alloca(&status);
        if (snd_seq_get_queue_status(seq_, queue_, status) < 0) return -1;
        const snd_seq_real_time_t* t = snd_seq_queue_status_get_real_time(status);
        return static_cast<std::int64_t>(t->tv_sec) * 1'000'000'000 + t->tv_nsec;
    }

    /// Measures the host-to-queue offset (at the start, or refines it). A refinement waits until
    /// nothing of ours is scheduled, because events already in the queue keep the queue times
    /// they were given: moving the offset under them could put a later send of an equal
    /// timestamp before them.
    void refineOffset(bool first) {
        if (first) {
            // The start reaches the queue through the sequencer: wait until its clock runs.
            for (int i = 0; i < 50 && queueNanos() <= 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // An unreadable clock ends the measurement here. At the start this leaves the offset
        // unstarted, which start() reports as a failure.
        if (queueNanos() < 0) return;
        if (!first) {
            snd_seq_queue_status_t* status;
            snd_seq_queue_status_alloca(&status);
            if (snd_seq_get_queue_status(seq_, queue_, status) < 0 ||
                snd_seq_queue_status_get_events(status) > 0)
                return;
        }
        const auto host = [this] { return static_cast<std::int64_t>(context_.clock().nowNanos()); };
        const auto queue = [this] { return queueNanos(); };
        // The start may take up to four measurements and uses the first that refine() accepts, or
        // the fourth if none is. A later refinement tries once, so a send is not held up.
        for (int round = 0; round < (first ? 4 : 1); ++round) {
            const ClockOffset::Sample s = ClockOffset::measure(host, queue);
            if (clockOffset_.refine(s, context_.clock().nowNanos())) return;
            if (first && round == 3) clockOffset_.start(s, context_.clock().nowNanos()); // the best there is
        }
    }

    /// The queue time of a host time (times before the queue started are its start).
    snd_seq_real_time_t queueTimeOf(std::uint64_t hostNanos) const {
        const std::int64_t t =
            std::max<std::int64_t>(static_cast<std::int64_t>(hostNanos) + clockOffset_.nanos(), 0);
        return snd_seq_real_time_t{static_cast<unsigned int>(t / 1'000'000'000),
                                   static_cast<unsigned int>(t % 1'000'000'000)};
    }

    // Returns false so that start() can report and leave in one statement. `err` is a negative
    // ALSA error code, which snd_strerror() turns into text.
    bool fail(std::string* whyNot, const char* what, int err) {
        if (whyNot) *whyNot = std::string(what) + ": " + snd_strerror(err);
        return false;
    }

    // Gives nullptr for a handle out of range, including the -1 of a failed creation, and for a
    // slot whose port was deleted.
    PortSlot* slot(RMIDIPortHandle h) {
        if (h < 0 || static_cast<std::size_t>(h) >= kMaxPorts || slots_[h].alsaPort < 0) return nullptr;
        return &slots_[h];
    }

    RMIDIPortHandle makePort(const std::string& name, bool output, unsigned caps, RMIDIReadProc proc) {
        for (std::size_t i = 0; i < kMaxPorts; ++i) {
            PortSlot& s = slots_[i];
            if (s.alsaPort >= 0) continue;
            const int p = snd_seq_create_simple_port(
                seq_, name.c_str(), caps, SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
            if (p < 0) return -1;
            s.alsaPort = p;
            s.output = output;
            s.readProc = std::move(proc);
            // Set last: the reading thread checks `live` first, and this atomic store makes the
            // fields written above visible to it.
            s.live = true;
            return static_cast<RMIDIPortHandle>(i);
        }
        return -1;
    }

    // Copies one event into the library's output buffer and drains when that is full. The copy
    // includes variable-length data, so the encoder may reuse its own buffer as soon as this
    // returns.
    bool output(snd_seq_event_t& ev) {
        // A variable-length event must fit the library's output buffer whole.
        const auto length = static_cast<std::size_t>(snd_seq_event_length(&ev));
        // The length counts the event header and its data. A 20,000-byte dump is 20,028 bytes, so
        // a 16,384-byte buffer would be replaced by one of 40,056, twice the need.
        if (length >= snd_seq_get_output_buffer_size(seq_)) {
            // Resizing drops what the buffer holds: it goes out first.
            for (int tries = 0; tries < 100 && snd_seq_event_output_pending(seq_) > 0; ++tries)
                if (snd_seq_drain_output(seq_) != 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (snd_seq_event_output_pending(seq_) > 0 ||
                snd_seq_set_output_buffer_size(seq_, 2 * length) < 0) {
                ODLogf("no room for a MIDI message of %zu bytes; it was not sent", length);
                return false;
            }
        }
        for (int tries = 0; tries < 100; ++tries) {
            const int r = snd_seq_event_output(seq_, &ev);
            if (r >= 0) return true;
            if (r != -EAGAIN) return false;
            snd_seq_drain_output(seq_);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ODLog("MIDI output to the sequencer is blocked; a message was not sent");
        return false;
    }

    // Lists the ports of other clients that have all the bits of `caps`, both the direct access
    // and the subscription bit. The -1 values make the queries start from the first client and the
    // first port.
    std::vector<RMIDIEndpointInfo> list(unsigned caps) {
        std::vector<RMIDIEndpointInfo> out;
        snd_seq_client_info_t* cinfo;
        snd_seq_port_info_t* pinfo;
        snd_seq_client_info_alloca(&cinfo);
        snd_seq_port_info_alloca(&pinfo);
        snd_seq_client_info_set_client(cinfo, -1);
        while (snd_seq_query_next_client(seq_, cinfo) >= 0) {
            const int c = snd_seq_client_info_get_client(cinfo);
            // Leaves out the system client and this client's own ports, so the program is not
            // offered itself as a device.
            if (c == SND_SEQ_CLIENT_SYSTEM || c == client_) continue;
            snd_seq_port_info_set_client(pinfo, c);
            snd_seq_port_info_set_port(pinfo, -1);
            while (snd_seq_query_next_port(seq_, pinfo) >= 0) {
                const unsigned pc = snd_seq_port_info_get_capability(pinfo);
                if ((pc & caps) != caps || (pc & SND_SEQ_PORT_CAP_NO_EXPORT)) continue;
                if (!(snd_seq_port_info_get_type(pinfo) &
                      (SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION |
                       SND_SEQ_PORT_TYPE_HARDWARE | SND_SEQ_PORT_TYPE_SYNTHESIZER)))
                    continue;
                RMIDIEndpointInfo info;
                // The key holds the sequencer's current numbers and is what the connect and send
                // calls take. The unique ID is made from the names instead, so it does not depend
                // on those numbers.
                info.key = std::to_string(c) + ":" + std::to_string(snd_seq_port_info_get_port(pinfo));
                info.clientName = snd_seq_client_info_get_name(cinfo);
                info.portName = snd_seq_port_info_get_name(pinfo);
                info.name = info.portName;
                info.model = info.clientName;
                info.uniqueID = RMIDIUniqueIDFor(info.clientName, info.portName);
                out.push_back(std::move(info));
            }
        }
        return out;
    }

    // loops_ goes up at the start of each pass of readLoop(), so two more passes mean that the one
    // running at the call has ended. An idle pass lasts up to 20 ms, so this usually takes some 40
    // ms; the wait is limited to 250 ms.
    void waitForReader() {
        const std::uint64_t target = loops_.load() + 2;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        while (loops_.load() < target && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    /// The reading thread: incoming MIDI for the input ports, announcements for setup changes.
    void readLoop() {
        const int n = snd_seq_poll_descriptors_count(seq_, POLLIN);
        std::vector<pollfd> fds(static_cast<std::size_t>(std::max(n, 1)));
        snd_seq_poll_descriptors(seq_, fds.data(), static_cast<unsigned>(fds.size()), POLLIN);
        while (!stop_) {
            loops_.fetch_add(1);
            // The 20 ms limit makes the loop come round without any input, which both the
            // destructor and waitForReader() rely on.
            if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
            while (!stop_) {
                snd_seq_event_t* ev = nullptr;
                const int r = snd_seq_event_input(seq_, &ev);
                if (r == -EAGAIN || r == -ENOSPC || !ev) break;
                if (r < 0) break;
                handle(*ev);
                // The library reads several events at once into its own buffer, and poll() knows
                // nothing of those. They are used up before the loop polls again, or they would
                // wait until new input arrived.
                if (snd_seq_event_input_pending(seq_, 0) == 0) break;
            }
        }
    }

    // Runs on the reading thread. An event goes to the first live input slot whose port it is
    // addressed to; announcements are taken out before that, whichever port they came to.
    void handle(const snd_seq_event_t& ev) {
        switch (ev.type) {
        case SND_SEQ_EVENT_CLIENT_START:
        case SND_SEQ_EVENT_CLIENT_EXIT:
        case SND_SEQ_EVENT_CLIENT_CHANGE:
        case SND_SEQ_EVENT_PORT_START:
        case SND_SEQ_EVENT_PORT_EXIT:
        case SND_SEQ_EVENT_PORT_CHANGE:
            setupDirty_ = true;
            return;
        default:
            break;
        }
        for (auto& s : slots_) {
            if (!s.live || s.output || s.alsaPort != ev.dest.port || !s.readProc) continue;
            inList_.clear();
            if (ev.type == SND_SEQ_EVENT_SYSEX) {
                // Chunks of a long dump arrive as they are; each is handed on whole.
                const auto* p = static_cast<const std::uint8_t*>(ev.data.ext.ptr);
                const std::size_t n = ev.data.ext.len;
                // An event too large for the list's present buffer is dropped, as adding it would
                // make the list allocate on this thread. The two sizes make 14 bytes, the packet
                // count and one packet header.
                if (!p || n + RMIDIPacketList::kCountSize + RMIDIPacketList::kPacketHeaderSize >
                              inList_.bytes().size())
                    return;
                inList_.add(0, std::span<const std::uint8_t>(p, n));
                s.readProc(inList_);
                return;
            }
            std::array<unsigned char, kDecodeBuffer> buf;
            snd_seq_event_t copy = ev;
            const long len =
                snd_midi_event_decode(decoder_, buf.data(), static_cast<long>(buf.size()), &copy);
            // Sequencer events that have no MIDI bytes, such as notices about subscriptions,
            // decode to nothing and end here.
            if (len <= 0) return;
            inList_.add(0, std::span<const std::uint8_t>(buf.data(), static_cast<std::size_t>(len)));
            s.readProc(inList_);
            return;
        }
    }

    Context& context_;
    snd_seq_t* seq_;
    int client_ = -1;
    int queue_ = -1;
    int announcePort_ = -1;
    AlsaEventEncoder encoder_;
    snd_midi_event_t* decoder_ = nullptr;
    std::array<PortSlot, kMaxPorts> slots_;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> setupDirty_{false};
    std::atomic<std::uint64_t> loops_{0};
    EventLoop::TimerId timer_ = 0;
    // After the constructor this list is used by the reading thread alone, so it needs no lock. It
    // is cleared and refilled for each event, so a read procedure has to take what it needs during
    // the call.
    RMIDIPacketList inList_;
    ClockOffset clockOffset_; ///< host time + offset = queue time
};

} // namespace

// Gives nullptr and a reason in `whyNot` when there is no device, the open fails or start() fails.
// The non-blocking mode is what the retry loops and the reading thread's loop are built on.
std::unique_ptr<RMIDIBackend> openAlsaMidiBackend(Context& context, const std::string& clientName,
                                                  std::string* whyNot) {
    if (!alsaSequencerPresent()) {
        if (whyNot) *whyNot = "no ALSA sequencer device";
        return nullptr;
    }
    snd_seq_t* seq = nullptr;
    const int r = snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
    if (r < 0) {
        if (whyNot) *whyNot = std::string("the ALSA sequencer cannot be opened: ") + snd_strerror(r);
        return nullptr;
    }
    auto backend = std::make_unique<AlsaBackend>(context, seq);
    // The backend already owns the handle here, so destroying it on this return also closes the
    // sequencer.
    if (!backend->start(clientName, whyNot)) return nullptr;
    return backend;
}

} // namespace ondrelle
