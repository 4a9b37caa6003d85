// Scheduling 100,000 timestamped packets through the virtual and JACK backends.
//
// Reported per backend (medians over the repetitions):
//   items_per_second   packets handed to the backend per second
//   send_vs_build      time to send the packets / time to build the same packet lists (baseline,
//                      measured in the same run)
// and for JACK on the dummy driver (48 kHz, 256-frame periods, synchronous mode; set
// OD_BENCH_JACK_ASYNC=1 for the server's default asynchronous mode):
//   late_periods       largest lateness of a delivered event past its timestamp, in periods
//                      (goal: at most 1)
//   written            fraction of the packets the backend wrote into its port's buffers
//   delivered          fraction of the packets that reached the receiving client
// Two more JACK runs send packets that must be split into one event per message:
//   BM_JackScheduleSplit   100,000 packets of three messages each (note-on, control, note-off
//                          under running status)
//   BM_JackSysex           200 packets of one 4,000-byte system exclusive message, 1 ms apart
// with, besides the counters above,
//   events_per_packet  events the receiver got per packet sent (3 and 1 when every event is one
//                      complete message)
//   bytes_delivered    bytes the receiver got per byte sent (9/8 = 1.125 for the split packets,
//                      whose running status is written out)
#include "../tests/fakes/JackTestServer.h"
#include "midi/RMIDI.h"
#include "midi/jack/JackMidiBackend.h"
#include "midi/virtual/VirtualMidiStudio.h"
#include "ui/Context.h"
#include "util/Defaults.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace ondrelle;

namespace {

constexpr std::size_t kPackets = 100'000;
constexpr std::uint64_t kSpacingNs = 10'000; // 100 packets per millisecond: the lot spans 1 s
// The first packet is due well after building and sending the lot have ended, so lateness
// measures the backend's scheduling, not the bench's own sending.
constexpr std::uint64_t kLeadNs = 200'000'000;

std::unique_ptr<Context> makeContext(const char* backend) {
    Context::Ports ports;
    auto c = std::make_unique<Context>(
        std::move(ports), std::filesystem::temp_directory_path() /
                              ("ondrelle-bench-" + std::to_string(::getpid())) / "settings.plist");
    c->settings().setReadOnly(true);
    registerApplicationDefaults(c->settings());
    c->settings().setOverride("OD_midiBackend", Value(backend));
    return c;
}

/// The packet lists to send: one note-on each, stamped kSpacingNs apart from `start`.
std::vector<RMIDIPacketList> buildLists(std::uint64_t start) {
    std::vector<RMIDIPacketList> lists(kPackets);
    for (std::size_t i = 0; i < kPackets; ++i) {
        const std::uint8_t b[3] = {0x90, static_cast<std::uint8_t>(i & 0x7F),
                                   static_cast<std::uint8_t>((i >> 7) & 0x7F)};
        lists[i].add(start + i * kSpacingNs, b);
    }
    return lists;
}

/// Three messages in each packet, the last under running status.
std::vector<RMIDIPacketList> buildSplitLists(std::uint64_t start) {
    std::vector<RMIDIPacketList> lists(kPackets);
    for (std::size_t i = 0; i < kPackets; ++i) {
        const auto n = static_cast<std::uint8_t>(i & 0x7F);
        const std::uint8_t b[8] = {0x90, n, 0x40, 0xB0, 0x07, n, 0x0A, 0x40};
        lists[i].add(start + i * kSpacingNs, b);
    }
    return lists;
}

constexpr std::size_t kSysexPackets = 200;
constexpr std::size_t kSysexLength = 4000;
constexpr std::uint64_t kSysexSpacingNs = 1'000'000;

std::vector<RMIDIPacketList> buildSysexLists(std::uint64_t start) {
    std::vector<RMIDIPacketList> lists(kSysexPackets);
    std::vector<std::uint8_t> dump(kSysexLength);
    for (std::size_t i = 0; i < kSysexPackets; ++i) {
        dump.front() = 0xF0;
        for (std::size_t k = 1; k + 1 < kSysexLength; ++k)
            dump[k] = static_cast<std::uint8_t>((i + k) & 0x7F);
        dump.back() = 0xF7;
        lists[i].add(start + i * kSysexSpacingNs, dump);
    }
    return lists;
}

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_VirtualSchedule(benchmark::State& state) {
    auto ctx = makeContext("virtual");
    Context::Scope scope(*ctx);
    auto& studio = ctx->instance<VirtualMidiStudio>();
    const std::string key = studio.addDestination("Bench");
    RMIDI& midi = ctx->instance<RMIDI>();
    auto dest = midi.destinations().at(0);
    dest->useOutPort("synth");
    double sendTotal = 0, buildTotal = 0;
    for (auto _ : state) {
        const auto b0 = std::chrono::steady_clock::now();
        auto lists = buildLists(ctx->clock().nowNanos() + kLeadNs);
        const auto b1 = std::chrono::steady_clock::now();
        for (const auto& l : lists)
            benchmark::DoNotOptimize(midi.backend().send(dest->port(), key, l));
        const auto b2 = std::chrono::steady_clock::now();
        state.SetIterationTime(seconds(b2 - b1));
        buildTotal += seconds(b1 - b0);
        sendTotal += seconds(b2 - b1);
        state.PauseTiming();
        studio.flush(key);
        studio.clearDeliveries();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPackets));
    state.counters["send_vs_build"] = sendTotal / buildTotal;
}

fakes::JackTestServer* gServer = nullptr;

/// Sends the lists `build` makes through a JACK client to a receiving client; `messages` is how
/// many complete messages each list holds.
void runJack(benchmark::State& state, std::vector<RMIDIPacketList> (*build)(std::uint64_t), std::size_t count,
             std::size_t messages) {
    if (!gServer || !gServer->running()) {
        state.SkipWithError("no JACK server (jackd missing or not starting)");
        return;
    }
    auto ctx = makeContext("jack");
    Context::Scope scope(*ctx);
    const std::size_t events = count * messages;
    // Room for every piece, should a message arrive cut into 256-byte events.
    fakes::JackTestReceiver receiver(gServer->name(), "BenchSynth", "in", events + 16 * count + 16);
    JackMidiConfig cfg;
    cfg.ringBytes = std::size_t{8} << 20;
    cfg.pendingSlots = events + 1024;
    cfg.pendingBytes = std::size_t{2} << 20;

    std::string why;
    auto backend = openJackMidiBackend(*ctx, "RMIDIBench", cfg, &why);
    if (!backend || !receiver.ok()) {
        state.SkipWithError(("JACK client: " + why).c_str());
        return;
    }
    const RMIDIPortHandle port = backend->createOutputPort("synth");
    const std::string key = receiver.portName();
    backend->connectDestination(port, key);
    double sendTotal = 0, buildTotal = 0, latePeriods = 0, delivered = 0, written = 0, perPacket = 0,
           bytes = 0;
    std::size_t before = 0, bytesBefore = 0;
    for (auto _ : state) {
        const auto b0 = std::chrono::steady_clock::now();
        auto lists = build(ctx->clock().nowNanos() + kLeadNs);
        const auto b1 = std::chrono::steady_clock::now();
        for (const auto& l : lists)
            benchmark::DoNotOptimize(backend->send(port, key, l));
        const auto b2 = std::chrono::steady_clock::now();
        state.SetIterationTime(seconds(b2 - b1));
        buildTotal += seconds(b1 - b0);
        sendTotal += seconds(b2 - b1);
        state.PauseTiming();
        std::size_t sentBytes = 0;
        for (const auto& l : lists)
            sentBytes += l.dataLength();
        receiver.waitFor(before + events, std::chrono::seconds(5));
        // Until nothing more arrives (pieces of messages cut into several events count as events).
        for (std::size_t seen = 0; seen != receiver.totalBytes();) {
            seen = receiver.totalBytes();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        const JackMidiStats s = backend->stats();
        latePeriods =
            std::max(latePeriods, static_cast<double>(s.maxLatenessFrames) / std::max(1u, s.periodFrames));
        delivered +=
            std::min(1.0, static_cast<double>(receiver.count() - before) / static_cast<double>(events));
        written += std::min(1.0, static_cast<double>(s.delivered) / static_cast<double>(events));
        perPacket += static_cast<double>(receiver.count() - before) / static_cast<double>(count);
        bytes += static_cast<double>(receiver.totalBytes() - bytesBefore) / static_cast<double>(sentBytes);
        before = receiver.count();
        bytesBefore = receiver.totalBytes();
        backend->resetStats();
        state.ResumeTiming();
    }
    backend->deletePort(port);
    const auto n = static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
    state.counters["send_vs_build"] = sendTotal / buildTotal;
    state.counters["late_periods"] = latePeriods;
    state.counters["delivered"] = delivered / n;
    state.counters["written"] = written / n;
    if (messages > 1 || build == buildSysexLists) {
        state.counters["events_per_packet"] = perPacket / n;
        state.counters["bytes_delivered"] = bytes / n;
    }
}

void BM_JackSchedule(benchmark::State& state) {
    runJack(state, buildLists, kPackets, 1);
}
void BM_JackScheduleSplit(benchmark::State& state) {
    runJack(state, buildSplitLists, kPackets, 3);
}
void BM_JackSysex(benchmark::State& state) {
    runJack(state, buildSysexLists, kSysexPackets, 1);
}

// One iteration is 100,000 packets; JACK's receiver holds one lot per repetition.
BENCHMARK(BM_VirtualSchedule)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JackSchedule)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JackScheduleSplit)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JackSysex)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    ::setenv("JACK_NO_START_SERVER", "1", 1);
    // Synchronous by default: a non-realtime server on a loaded machine otherwise skips late
    // clients' periods (their events are lost or late whatever the client does).
    fakes::JackTestServer server(48000, 256, std::getenv("OD_BENCH_JACK_ASYNC") == nullptr);
    gServer = &server;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gServer = nullptr;
    return 0;
}
