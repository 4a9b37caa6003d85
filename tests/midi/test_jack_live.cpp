// Live test of the JACK backend against a private dummy-driver server.
#include "JackTestServer.h"
#include "TestEnvironment.h"
#include "midi/ClockOffset.h"
#include "midi/HostTime.h"
#include "midi/RMIDI.h"
#include "midi/jack/JackMidiBackend.h"
#include "util/Defaults.h"
#include "util/Log.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

using namespace ondrelle;
using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<std::uint8_t>;

/// A context on the real clock, so JACK times and host times agree.
struct LiveContext {
    LiveContext() {
        auto clock = std::make_unique<SteadyClock>();
        auto loop = std::make_unique<QueueEventLoop>(*clock);
        auto ui = std::make_unique<fakes::ScriptedUserInterface>();
        loopRef = loop.get();
        uiRef = ui.get();
        Context::Ports ports;
        ports.clock = std::move(clock);
        ports.eventLoop = std::move(loop);
        ports.ui = std::move(ui);
        context = std::make_unique<Context>(std::move(ports), home.path() / "settings.plist");
        scope = std::make_unique<Context::Scope>(*context);
        registerApplicationDefaults(context->settings());
        context->settings().setOverride("OD_midiBackend", Value("jack"));
    }
    ~LiveContext() {
        scope.reset();
        context.reset();
    }
    bool turnUntil(const std::function<bool()>& done, double seconds) {
        return loopRef->runUntil(done, seconds);
    }

    fakes::TempHome home;
    QueueEventLoop* loopRef = nullptr;
    fakes::ScriptedUserInterface* uiRef = nullptr;
    std::unique_ptr<Context> context;
    std::unique_ptr<Context::Scope> scope;
};

/// JACK time minus host time, measured here independently of the backend.
std::int64_t measuredJackOffset(const Clock& host) {
    return ClockOffset::measure([&] { return host.nowNanos(); },
                                [] { return static_cast<std::int64_t>(jack_get_time()) * 1000 + 500; }, 32)
        .offset;
}

/// How many frames an event lies from the frame its host timestamp maps to in its period.
double framesOff(const fakes::JackTestReceiver::Event& e, std::uint64_t stamp, std::int64_t offset) {
    const double usecs = static_cast<double>(static_cast<std::int64_t>(stamp) + offset) / 1000.0;
    return static_cast<double>(e.frame) - fakes::JackTestReceiver::frameAt(e, usecs);
}

std::shared_ptr<RMIDIEndpoint> destinationNamed(RMIDI& m, const std::string& name) {
    for (const auto& d : m.destinations())
        if (d->name() == name) return d;
    return nullptr;
}

/// Whether the server's graph lists a connection of the port (any client may ask of any port).
bool hasConnection(jack_client_t* client, const char* port) {
    jack_port_t* p = jack_port_by_name(client, port);
    if (!p) return false;
    const char** connections = jack_port_get_all_connections(client, p);
    const bool any = connections && connections[0];
    if (connections) jack_free(connections);
    return any;
}

/// A system exclusive message of `length` bytes whose data bytes count up, so that a lost,
/// doubled or moved byte shows.
Bytes countingSysex(std::size_t length) {
    Bytes b(length);
    b.front() = 0xF0;
    for (std::size_t i = 1; i + 1 < length; ++i)
        b[i] = static_cast<std::uint8_t>((i * 7) & 0x7F);
    b.back() = 0xF7;
    return b;
}

/// Sends packets that need splitting (several messages, running status with a real-time byte
/// inside, long system exclusive messages), each packet in one send; returns the events a
/// receiver must see, in order.
std::vector<Bytes> sendMessagesThatNeedSplitting(RMIDIEndpoint& dest) {
    const Bytes threeMessages{0x90, 0x3C, 0x7F, 0x80, 0x3C, 0x00, 0xC0, 0x05};
    const Bytes runningStatus{0xB0, 0x07, 0x64, 0x0A, 0x40, 0xF8, 0x5B, 0x20};
    const Bytes sysex700 = countingSysex(700), sysex4000 = countingSysex(4000);
    for (const Bytes& packet : {threeMessages, runningStatus, sysex700, sysex4000})
        EXPECT_TRUE(dest.sendMIDI(RMIDIMsg::rawData(packet)));
    return {{0x90, 0x3C, 0x7F}, {0x80, 0x3C, 0x00}, {0xC0, 0x05},
            {0xB0, 0x07, 0x64}, {0xB0, 0x0A, 0x40}, {0xF8},
            {0xB0, 0x5B, 0x20}, sysex700,           sysex4000};
}

/// `jack_midi_dump` as a second, independent receiver: a child process that prints one line per
/// event (its frame, then its bytes in hexadecimal). Run through `stdbuf -oL` when there is one,
/// so that each line reaches the file as it is printed.
class MidiDump {
public:
    MidiDump(const std::string& path, const std::string& clientName, const std::filesystem::path& out)
        : out_(out) {
        const std::string stdbuf = fakes::JackTestServer::toolPath("stdbuf");
        lineBuffered_ = !stdbuf.empty();
        pid_ = fakes::spawnProgram(lineBuffered_ ? std::vector<std::string>{stdbuf, "-oL", path, clientName}
                                                 : std::vector<std::string>{path, clientName},
                                   out.string());
    }
    ~MidiDump() { stop(); }
    [[nodiscard]] bool started() const { return pid_ > 0; }

    /// Waits until it printed `n` events (or, without line buffering, a while), then stops it (it
    /// ends on SIGINT, writing out what it holds) and returns each event's bytes.
    std::vector<Bytes> stopAfter(std::size_t n) {
        const auto deadline = std::chrono::steady_clock::now() + 3s;
        if (!lineBuffered_) std::this_thread::sleep_for(200ms);
        while (lineBuffered_ && read().size() < n && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        stop();
        return read();
    }

private:
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGINT);
        int status = 0;
        bool ended = false;
        for (int i = 0; i < 300 && !ended; ++i) {
            ended = ::waitpid(pid_, &status, WNOHANG) == pid_;
            if (!ended) std::this_thread::sleep_for(10ms);
        }
        if (!ended) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }

    /// The events printed so far: lines "<frame>: <hex bytes> <description>".
    std::vector<Bytes> read() const {
        std::vector<Bytes> events;
        std::ifstream in(out_);
        for (std::string line; std::getline(in, line);) {
            const auto colon = line.find(':');
            if (colon == std::string::npos || line.find_first_not_of(" 0123456789") != colon) continue;
            std::istringstream words(line.substr(colon + 1));
            Bytes bytes;
            for (std::string w; words >> w && w.size() == 2 &&
                                std::isxdigit(static_cast<unsigned char>(w[0])) &&
                                std::isxdigit(static_cast<unsigned char>(w[1]));)
                bytes.push_back(static_cast<std::uint8_t>(std::stoi(w, nullptr, 16)));
            events.push_back(std::move(bytes));
        }
        return events;
    }

    std::filesystem::path out_;
    bool lineBuffered_ = false;
    pid_t pid_ = -1;
};

class JackLive : public ::testing::Test {
protected:
    void SetUp() override {
        if (fakes::JackTestServer::jackdPath().empty())
            GTEST_SKIP() << "jackd is not installed: live JACK test skipped";
        // Synchronous, so a test client that runs late on a loaded machine delays the period
        // rather than missing it.
        server = std::make_unique<fakes::JackTestServer>(48000, 256, true);
        ASSERT_TRUE(server->running()) << server->whyNot();
        receiver = std::make_unique<fakes::JackTestReceiver>(server->name(), "X1", "midi_in", 4096, 1 << 16);
        ASSERT_TRUE(receiver->ok());
        live = std::make_unique<LiveContext>();
    }
    void TearDown() override {
        live.reset(); // our client goes before the receiver and the server
        receiver.reset();
        server.reset();
    }
    std::unique_ptr<fakes::JackTestServer> server;
    std::unique_ptr<fakes::JackTestReceiver> receiver;
    std::unique_ptr<LiveContext> live;
};

TEST_F(JackLive, SendsMessagesWithTheirTimingAndReportsSetupChanges) {
    RMIDI& midi = Context::current().instance<RMIDI>();
    ASSERT_EQ(midi.clientRef(), "jack");
    auto dest = destinationNamed(midi, "X1:midi_in");
    ASSERT_TRUE(dest);
    EXPECT_EQ(dest->model(), "X1");
    EXPECT_EQ(dest->uid(), RMIDIUniqueIDFor("X1", "midi_in"));
    dest->useOutPort("synth");
    auto* jack = dynamic_cast<JackMidiBackend*>(&midi.backend());
    ASSERT_TRUE(jack);
    EXPECT_TRUE(receiver->connectedTo(jack->clientName() + ":synth"));

    Bytes longSysex(700, 0x55);
    longSysex.front() = 0xF0;
    longSysex.back() = 0xF7;
    ASSERT_TRUE(dest->sendMIDI(RMIDIMsg::programChange(2, 5)));
    ASSERT_TRUE(dest->sendMIDI(RMIDIMsg::controlValue(2, 7, 100)));
    const RMIDIMsg note =
        RMIDIMsg::noteVelocityDuration(2, 60, 100, 100, ODGetCurrentHostTime(Context::current().clock()));
    const std::uint64_t offStamp = note.pktlist().packet(1).timeStamp;
    ASSERT_TRUE(dest->sendMIDI(note));
    ASSERT_TRUE(dest->sendMIDI(RMIDIMsg::rawData(Bytes{0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7})));
    ASSERT_TRUE(dest->sendMIDI(RMIDIMsg::rawData(longSysex)));
    // program change, control, note-on, short sysex, the long one, note-off
    ASSERT_TRUE(receiver->waitFor(6, 3s)) << receiver->count();
    auto bytes = [&](std::size_t i) {
        const auto& e = receiver->event(i);
        return Bytes(e.bytes, e.bytes + std::min<std::size_t>(e.size, sizeof e.bytes));
    };
    EXPECT_EQ(bytes(0), (Bytes{0xC2, 5}));
    EXPECT_EQ(bytes(1), (Bytes{0xB2, 7, 100}));
    EXPECT_EQ(bytes(2), (Bytes{0x92, 60, 100}));
    EXPECT_EQ(bytes(3), (Bytes{0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7}));
    EXPECT_EQ(receiver->event(4).size, 700);
    EXPECT_EQ(receiver->event(4).bytes[0], 0xF0);
    EXPECT_EQ(bytes(5), (Bytes{0x82, 60, 0}));
    // The note-off arrives at the frame its timestamp (100 ms after the note was built) falls on
    // in the period it came in, within a millisecond. 100 ms rather than less keeps the order
    // above even when this thread is slow between sends.
    // The note-on goes out at once: never before it was sent, so at most 4800 frames before the
    // note-off (one period less when the next period starts after the send; a period late on a
    // loaded machine brings them closer, but never out of order).
    EXPECT_LE(std::abs(framesOff(receiver->event(5), offStamp, measuredJackOffset(live->context->clock()))),
              48);
    const auto spacing = static_cast<std::int32_t>(receiver->event(5).frame - receiver->event(2).frame);
    EXPECT_GT(spacing, 0);
    EXPECT_LE(spacing, 4800 + 48);
    EXPECT_EQ(receiver->totalBytes(), 2u + 3 + 3 + 6 + 700 + 3);

    // Another client's new port is a setup change, delivered on the main loop.
    int changes = 0;
    auto sub = live->context->notifications().addObserver("RMIDISetupChanged",
                                                          [&](const Notification&) { ++changes; });
    ASSERT_TRUE(jack_port_register(receiver->client(), "extra", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0));
    EXPECT_TRUE(
        live->turnUntil([&] { return changes > 0 && destinationNamed(midi, "X1:extra") != nullptr; }, 3.0));
}

TEST_F(JackLive, PacketsOfSeparateSendsArriveInTimestampOrderAndEqualTimesInSendOrder) {
    RMIDI& midi = Context::current().instance<RMIDI>();
    auto dest = destinationNamed(midi, "X1:midi_in");
    ASSERT_TRUE(dest);
    dest->useOutPort("synth");
    // 64 times about a millisecond apart, each 0.33 us further into its frame (a frame is
    // 20.8 us), so that some times lie right at a frame's edge; eight packets of each time, every
    // packet in a list of its own. They are sent in rounds a period or more apart, the later
    // times first, so the packets of one time are sent in separate periods and after packets
    // that are due after them.
    constexpr int kTimes = 64, kRounds = 8;
    constexpr std::uint64_t kStep = 1'000'330;
    const std::uint64_t t0 = live->context->clock().nowNanos() + 300'000'000;
    for (int r = 0; r < kRounds; ++r) {
        if (r > 0) std::this_thread::sleep_for(6ms);
        for (int g = kTimes - 1; g >= 0; --g) {
            RMIDIPacketList list;
            list.add(t0 + static_cast<std::uint64_t>(g) * kStep,
                     Bytes{0x90, static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(r + 1)});
            ASSERT_TRUE(midi.backend().send(dest->port(), dest->endpoint(), list));
        }
    }
    ASSERT_LT(live->context->clock().nowNanos(), t0) << "sending took longer than the lead";
    ASSERT_TRUE(receiver->waitFor(kTimes * kRounds, 3s)) << receiver->count();
    const std::int64_t offset = measuredJackOffset(live->context->clock());
    for (int g = 0; g < kTimes; ++g) {
        const auto& first = receiver->event(static_cast<std::size_t>(g * kRounds));
        EXPECT_LE(std::abs(framesOff(first, t0 + static_cast<std::uint64_t>(g) * kStep, offset)), 48)
            << "time " << g;
        for (int r = 0; r < kRounds; ++r) {
            const auto& e = receiver->event(static_cast<std::size_t>(g * kRounds + r));
            EXPECT_EQ(e.bytes[1], g) << "time " << g << " round " << r << ": out of timestamp order";
            EXPECT_EQ(e.bytes[2], r + 1) << "time " << g << " round " << r << ": out of send order";
            EXPECT_EQ(e.frame, first.frame) << "time " << g << " round " << r << ": equal times, other frame";
        }
    }
}

TEST_F(JackLive, FlushDropsPendingOutputAndAVanishedPortGetsNothing) {
    RMIDI& midi = Context::current().instance<RMIDI>();
    auto dest = destinationNamed(midi, "X1:midi_in");
    ASSERT_TRUE(dest);
    dest->useOutPort("synth");
    // The note-off is due long after the note-on, so a slow test thread still flushes it in time.
    ASSERT_TRUE(dest->sendMIDI(
        RMIDIMsg::noteVelocityDuration(0, 61, 90, 1500, ODGetCurrentHostTime(Context::current().clock()))));
    ASSERT_TRUE(receiver->waitFor(1, 2s));
    midi.flushOutput(*dest);
    std::this_thread::sleep_for(1700ms);
    EXPECT_EQ(receiver->count(), 1u); // the note-off was dropped

    // A destination that goes while output is pending: nothing is sent to it, nothing breaks.
    ASSERT_TRUE(dest->sendMIDI(
        RMIDIMsg::noteVelocityDuration(0, 62, 90, 200, ODGetCurrentHostTime(Context::current().clock()))));
    ASSERT_TRUE(receiver->waitFor(2, 2s));
    receiver.reset();
    EXPECT_TRUE(live->turnUntil([&] { return destinationNamed(midi, "X1:midi_in") == nullptr; }, 3.0));
    EXPECT_FALSE(dest->sendMIDI(RMIDIMsg::programChange(0, 1)));
    std::this_thread::sleep_for(300ms);
    auto* jack = dynamic_cast<JackMidiBackend*>(&midi.backend());
    ASSERT_TRUE(jack);
    EXPECT_EQ(jack->pendingEvents(), 0u);
}

TEST_F(JackLive, IncomingMidiReachesTheInputPortsReadProcedureOnTheJackThread) {
    fakes::JackTestSender keys(server->name(), "Keys", {0x93, 64, 99});
    ASSERT_TRUE(keys.ok());
    std::string why;
    auto backend = openJackMidiBackend(*live->context, "RMIDIIn", {}, &why);
    ASSERT_TRUE(backend) << why;
    // Written on the JACK thread, read here only after `count` says so.
    std::array<std::uint8_t, 3> last{};
    std::atomic<int> count{0};
    const RMIDIPortHandle in = backend->createInputPort("kbd", [&](RMIDIPacketList& packets) {
        packets.forEachMutableData([&](std::span<std::uint8_t> data) {
            if (data.size() == 3) std::copy(data.begin(), data.end(), last.begin());
            count.fetch_add(1, std::memory_order_release);
        });
    });
    ASSERT_GE(in, 0);
    ASSERT_TRUE(backend->connectSource(in, keys.portName()));
    keys.send(3);
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (count.load(std::memory_order_acquire) < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
    ASSERT_EQ(count.load(std::memory_order_acquire), 3);
    EXPECT_EQ(last, (std::array<std::uint8_t, 3>{0x93, 64, 99}));
    backend->disconnectSource(in, keys.portName());
    backend->deletePort(in);
}

TEST_F(JackLive, EveryEventHoldsOneCompleteMessageAndSysexArrivesWhole) {
    RMIDI& midi = Context::current().instance<RMIDI>();
    auto dest = destinationNamed(midi, "X1:midi_in");
    ASSERT_TRUE(dest);
    dest->useOutPort("synth");

    // What cannot go out as complete events is refused whole, with a log line: nothing arrives.
    LogCapture log;
    EXPECT_FALSE(dest->sendMIDI(RMIDIMsg::rawData(Bytes{0xC0, 0x01, 0x90, 0x3C})));
    EXPECT_TRUE(log.contains("MIDI bytes not sent: message 90 cut short by the end of packet 1"));
    EXPECT_FALSE(dest->sendMIDI(RMIDIMsg::rawData(countingSysex(40000))));
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[1].find("A MIDI message of 40000 bytes is longer than a JACK MIDI event can be"),
              std::string::npos)
        << log.lines()[1];

    const std::vector<Bytes> want = sendMessagesThatNeedSplitting(*dest);
    ASSERT_TRUE(receiver->waitFor(want.size(), 3s)) << receiver->count();
    std::this_thread::sleep_for(50ms); // nothing else follows
    ASSERT_EQ(receiver->count(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(receiver->dataOf(i), want[i]) << "event " << i;
    // The messages of one packet share their frame.
    EXPECT_EQ(receiver->event(0).frame, receiver->event(2).frame);
    auto* jack = dynamic_cast<JackMidiBackend*>(&midi.backend());
    ASSERT_TRUE(jack);
    EXPECT_EQ(jack->stats().dropped, 0u);
    EXPECT_EQ(jack->pendingEvents(), 0u);
}

TEST_F(JackLive, JackMidiDumpReadsEverythingWeSend) {
    const std::string tool = fakes::JackTestServer::toolPath("jack_midi_dump");
    if (tool.empty()) GTEST_SKIP() << "jack_midi_dump is not installed (jackd2): check skipped";
    MidiDump dump(tool, "OndrelleDump", live->home.path() / "dump.txt");
    ASSERT_TRUE(dump.started());
    RMIDI& midi = Context::current().instance<RMIDI>();
    ASSERT_TRUE(
        live->turnUntil([&] { return destinationNamed(midi, "OndrelleDump:input") != nullptr; }, 5.0));
    auto dest = destinationNamed(midi, "OndrelleDump:input");
    auto x1 = destinationNamed(midi, "X1:midi_in");
    ASSERT_TRUE(dest && x1);
    // Our own receiver hears the same port, so it tells when the dump has had everything.
    // The dump's port is listed as soon as it is registered, but the server refuses connections
    // to a client until it is active, and on a loaded machine it may list a new connection later
    // than routing waits for: route again until the graph shows it.
    auto routed = [&](RMIDIEndpoint& to, const char* port) {
        return live->turnUntil(
            [&] {
                if (hasConnection(receiver->client(), port)) return true;
                to.useOutPort("synth");
                return hasConnection(receiver->client(), port);
            },
            10.0);
    };
    ASSERT_TRUE(routed(*dest, "OndrelleDump:input"));
    ASSERT_TRUE(routed(*x1, "X1:midi_in"));
    const std::vector<Bytes> want = sendMessagesThatNeedSplitting(*dest);
    ASSERT_TRUE(receiver->waitFor(want.size(), 3s)) << receiver->count();
    EXPECT_EQ(dump.stopAfter(want.size()), want);
}

} // namespace
